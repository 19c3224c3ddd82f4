// Volume labels and serial numbers of the mapped drives. A label is kept in
// the settings file's section of its drive (label = ...), which the drive
// map reads at every start and the command interpreter again whenever a
// program it ran has ended, so DIR, VOL, CHKDSK and the drive picker show
// it; the serial number stands for the drive's host directory and is the
// same on every run.
#pragma once

#include <string>
#include <string_view>

namespace crv {

struct Drive;

// A typed label by DOS's rules: at most 11 characters, upper-cased, none of
// * ? / \ | . , ; : + = [ ] < > " and no control characters. False with
// DOS's message in `error`.
bool checkLabel(std::string_view typed, std::string& label, std::string& error);

// "1A2B-3C4D"; "0000-0000" when the directory cannot be read.
std::string volumeSerial(const Drive& drive);

// Settings-file text with `key = value` set in `[section]`: the key's line
// replaced where it is, or added after the section's last line, or the
// section added at the end; an empty value removes the key. Comments and
// every other line stay as they are.
std::string setIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value);

// Store a drive's label in the settings file (written whole, then renamed
// over the old one). False with the reason: among others when the drive map
// comes from CORVELLE_DRIVES, which is never written.
bool storeLabel(char letter, const std::string& label, std::string& error);

}  // namespace crv
