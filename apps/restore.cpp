// restore: the RESTORE utility of our DOS.
#include "dosutil/restore.h"

int main(int argc, char** argv) {
  return crv::runUtility("restore", argc, argv, crv::kRestoreAborted, crv::RESTORE);
}
