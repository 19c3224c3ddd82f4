// diskcopy: the DISKCOPY utility of our DOS.
#include "dosprogs/utilities/diskcopy.h"

int main(int argc, char** argv) {
  return crv::runUtility("diskcopy", argc, argv, crv::kDiskcopyAborted, crv::DISKCOPY);
}
