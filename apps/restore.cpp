// restore: the RESTORE utility of our DOS.
#include "dosprogs/utilities/restore.h"

int main(int argc, char** argv) {
  return crv::runUtility("restore", argc, argv, crv::kRestoreAborted, crv::RESTORE);
}
