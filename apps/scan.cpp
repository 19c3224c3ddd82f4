// scan: the SCAN utility of our DOS.
#include "dosprogs/scan/scan.h"

int main(int argc, char** argv) {
  return crv::runUtility("scan", argc, argv, crv::kScanAborted, crv::SCAN);
}
