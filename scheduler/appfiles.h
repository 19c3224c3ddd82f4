// The scheduler's diary: CRV310.APP holds one 600-byte record of twelve
// hourly slots per day, CRV310.NDX maps day numbers to record numbers, one
// "day,record" line per record in ascending day order. Both live in
// <home drive>:\crv310\data\, the home drive being the first line of
// c:\crv.cfg.
//
// The files are the user's diary, so a save is made safe against a crash and
// against a second scheduler saving at the same moment, without changing
// either file's format:
//   - a save holds an exclusive lock on CRV310.APP and re-reads the record
//     count and the index under it, so it builds on whatever another run
//     saved meanwhile; a run that only reads takes a shared lock while it
//     loads;
//   - a new index is written beside the old one (CRV310.$$$), flushed, and
//     renamed over CRV310.NDX only after the new day's record has been
//     appended and flushed, so CRV310.NDX is always whole and never points
//     at a record that is not on disk;
//   - a crash between the append and the rename leaves one record too many
//     and CRV310.$$$ beside the index; the readers then ignore that record
//     (the save never happened) and the next save cuts it off;
//   - a day that has a record is rewritten in place, and a write killed part
//     way can leave that record half new (the host stops a write at a page
//     boundary for a fatal signal). So the new record goes first, whole and
//     flushed, into CRV310.$$R (the day's index line, then the 600 bytes);
//     only then is the record written over, flushed, and CRV310.$$R removed.
//     While CRV310.$$R is whole the readers take the record from it, and the
//     next save writes it in place before anything else; one cut short is
//     a save that never began and is dropped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scheduler/daynum.h"

namespace crv {

constexpr int kSlotCount = 12;
constexpr int kSlotBytes = 50;
constexpr int kRecordBytes = kSlotCount * kSlotBytes;

// One day: slots 1-5 are 7 to 11 a.m., 6 is noon, 7-12 are 1 to 6 p.m. A
// slot never typed into holds zero bytes; a typed one is blank-padded.
struct DayRecord {
  std::array<std::array<char, kSlotBytes>, kSlotCount> slots{};
};
static_assert(sizeof(DayRecord) == kRecordBytes);

// Store text in slot 0..11: its first 50 characters, padded with blanks.
void StoreSlot(DayRecord& day, int slot, std::string_view text);
// A slot as screen text: 50 characters, zero bytes shown as blanks.
std::string SlotText(const DayRecord& day, int slot);

// Slot s is the hour s + kFirstHour of the day: 7 a.m. to 6 p.m.
constexpr int kFirstHour = 7;
// "9:00 a.m.", "12:00 noon", "1:00 p.m.": a slot's hour as messages name it.
std::string SlotHourText(int slot);

struct IndexEntry {
  int32_t day = 0;
  int32_t record = 0;
};

// "33637,1" followed by CR LF.
std::string IndexLine(const IndexEntry& entry);
// Reads "day,record" with optional blanks around each number; false for
// anything else (no sign, no other characters, both numbers at least 1).
bool ParseIndexLine(std::string_view line, IndexEntry& entry);

// Binary search over an index sorted by day; the record, or 0 when absent.
int32_t FindRecord(const std::vector<IndexEntry>& index, int32_t day);
// Sorts by day with shrinking gaps 2^k - 1 .. 1, passes repeated at each gap
// until nothing moves.
void SortIndex(std::vector<IndexEntry>& index);

// The first line of c:\crv.cfg, exactly as written (the home drive letter).
std::string ReadHomeDrive();

class AppointmentFiles {
 public:
  AppointmentFiles() = default;
  ~AppointmentFiles();
  AppointmentFiles(const AppointmentFiles&) = delete;
  AppointmentFiles& operator=(const AppointmentFiles&) = delete;

  // Opens (creating it empty if need be) CRV310.APP of the home drive, counts
  // its records and loads the index when there are any. With records but no
  // CRV310.NDX it shows the "FILE ERROR:" screen, waits up to 3 seconds for a
  // key and ends the program (ProgramExit). Other failures are FatalErrors
  // that name them.
  void OpenAppointmentFiles();
  // Reads the index for the current record count; a missing, short or
  // damaged index is reported and nothing is changed.
  void LoadIndex();

  int32_t FindRecord(int32_t day) const { return crv::FindRecord(index_, day); }
  // Fills the slots from record 1..n.
  void ReadDayRecord(int32_t record, DayRecord& into) const;

  // Saves a day: under the lock the files are read again, then the day's
  // record is rewritten in place by way of CRV310.$$R (PutRecordBeside,
  // WriteDayRecord), or for a day without one a record is
  // appended and the index entry added (AddIndexEntry, WriteDayRecord). The
  // record number used comes back in `record`. The file is closed afterwards.
  void SaveDay(int32_t day, const DayRecord& slots, int32_t& record);

  // Several days saved under one exclusive lock, each as SaveDay saves it:
  // the files are read again under the lock, then plan, given them as they
  // are now (FindRecord, ReadDayRecord), lists the days to save with their
  // new slots, or returns false to save nothing. The file is closed
  // afterwards; the result is plan's.
  using DayPlanner = std::function<bool(const AppointmentFiles& now,
                                        std::vector<std::pair<int32_t, DayRecord>>& days)>;
  bool SaveDays(const DayPlanner& plan);

  // A day's slots read without changing anything: no file is made, nothing
  // is shown, any problem (no diary, a damaged one) is false. For the
  // desktop's reminders, which must never stand in the user's way.
  bool PeekDay(int32_t day, DayRecord& into);

  int32_t recordCount() const { return n_; }
  const std::vector<IndexEntry>& index() const { return index_; }
  bool isOpen() const { return handle_ >= 0; }
  void close();

 private:
  // The files' DOS names, in the data directory of the home drive that C:\CRV.CFG names.
  void nameFiles();
  // The record count, the index and CRV310.$$R read again (under a lock).
  void reread();
  // Under the exclusive lock: the files read again and what an unfinished
  // save left put right; then one day saved, the file left open.
  void refreshLocked();
  void saveLocked(int32_t day, const DayRecord& slots, int32_t& record);
  void AddIndexEntry(int32_t day);
  void WriteDayRecord(int32_t record, const DayRecord& slots);
  // Writes the day's new record, whole and flushed, to CRV310.$$R.
  void PutRecordBeside(int32_t day, int32_t record, const DayRecord& slots);
  // CRV310.$$R as LoadIndex found it: its record, or 0 when there is none
  // or it was cut short.
  void readPendingRecord();
  // Puts the pending record in place and removes CRV310.$$R (under the
  // exclusive lock).
  void finishPendingRecord();
  void countRecords();
  // The index file's text and its lines (views into the text); false when
  // there is no index file.
  bool readIndexFile(std::string& text, std::vector<std::string_view>& lines) const;
  void showIndexMissing() const;

  int handle_ = -1;  // CRV310.APP's DOS file handle
  int32_t n_ = 0;
  int64_t size_ = 0;           // length of CRV310.APP when last counted
  bool indexPending_ = false;  // CRV310.$$$ holds the index to put in place
  std::vector<IndexEntry> index_;
  int32_t pendingRecord_ = 0;  // the record CRV310.$$R holds the new bytes of
  DayRecord pending_;
  // The files' DOS names, fixed at open so that one run never mixes the
  // files of two home drives.
  std::string appDos_, ndxDos_, tmpDos_, recDos_;
};

}  // namespace crv
