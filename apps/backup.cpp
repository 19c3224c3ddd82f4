// backup: the BACKUP utility of our DOS.
#include "dosprogs/utilities/backup.h"

int main(int argc, char** argv) {
  return crv::runUtility("backup", argc, argv, crv::kBackupAborted, crv::BACKUP);
}
