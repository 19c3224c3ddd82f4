// scan: the SCAN utility of our DOS.
#include "dosutil/scan.h"

int main(int argc, char** argv) {
  return crv::runUtility("scan", argc, argv, crv::kScanAborted, crv::SCAN);
}
