// Drive and directory services for the commands: free space, the list of
// drives, the current drive and directory, and making, removing, entering
// directories and deleting files. Results are flags (1 = success), counts or
// texts; nothing here shows a message.
#pragma once

#include <cstdint>
#include <string>

namespace crv {

// Capacity, free and used bytes of a drive; an empty drive text means the
// current drive and is set to it ("C:"). An invalid drive gives three zeros.
void DRVFREE(std::string& drive, uint64_t& total, uint64_t& free, uint64_t& used);
// The raw values behind DRVFREE; sectorsPerCluster is 0xFFFF for an invalid
// drive (the other three are then 0).
void DISKINFO(std::string& drive, uint64_t& totalClusters, uint64_t& sectorsPerCluster,
              uint64_t& bytesPerSector, uint64_t& freeClusters);
// The letters of all valid drives, in order ("ACD").
void VALDDRIV(std::string& drives);
// valid = 1 when the one-letter text names a drive; the current drive stays.
void DRVVALID(const std::string& letter, int& valid);
// Make the drive (the letter alone) current; ok = 1 when it then is.
void SELDRIVE(const std::string& letter, int& ok);
// The current drive as letter and colon ("C:").
void CURDRIVE(std::string& drive);
// In: a drive text or "" for the current drive; out: "C:\PATH" (or "C:\"),
// "" for an invalid drive.
void CURDIR(std::string& drive);
void DIRMAKE(const std::string& path, int& ok);
void DIRREMOVE(const std::string& path, int& ok);
void DIRCHANGE(const std::string& path, int& ok);
void FILEDELETE(const std::string& name, int& ok);

}  // namespace crv
