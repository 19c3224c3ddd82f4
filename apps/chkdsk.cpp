// chkdsk: the CHKDSK utility of our DOS.
#include "dosprogs/utilities/chkdsk.h"

int main(int argc, char** argv) {
  return crv::runUtility("chkdsk", argc, argv, crv::kChkdskAborted, crv::CHKDSK);
}
