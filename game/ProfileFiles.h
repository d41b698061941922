#pragma once
// The player's profile files: a writer and a reader over a file in the per-user folder, its
// deletion, and the items the scripts write and read through them (numbers, strings, pairs;
// the byte format is that of platform/Stream.h).
//
// Profile names come from scripts and are appended to the per-user folder: a name may reach
// into subfolders of it, but an absolute name or one with a ".." component is refused with an
// error record, so no script can read, overwrite or delete files outside that folder.

#include "platform/Stream.h"
#include "platform/String.h"

// True for a name that stays inside the per-user folder.
bool isSafeProfileName(const ph::string& name);
// The per-user folder of the running application ("" without one).
ph::string profileFolder();

// Deletes the profile when it exists.
void DeleteProfileFile(const ph::string& name);
// A new writer (count 1, the caller's) that creates or truncates the profile and appends the
// CRC-32 trailer when it is released. Never null: for a file that cannot be created, or a
// refused name, its writes do nothing.
ph::IOutputStream* CreateProfileSerializer(const ph::string& name);
// A new reader (count 1, the caller's), or null when the profile cannot be opened or the name
// is refused.
ph::IInputStream* CreateProfileDeserializer(const ph::string& name);

// The length of the text up to its first NUL as 4 bytes, then those bytes. True when every
// byte was accepted.
bool writeLengthPrefixedString(const ph::string& text, ph::IOutputStream* stream);

// The script methods of the streams. A null stream does nothing (0 or "" for the reads).
void WriteString(ph::IOutputStream* stream, const ph::string& text);
void WriteNumber(ph::IOutputStream* stream, float value);
// The key, and the value only when the whole key was written.
void SerializePair(ph::IOutputStream* stream, const ph::string& key, float value);
// The next number; 0 past the end of the data.
float ReadNumber(ph::IInputStream* stream);
// The next string; "" for an empty item and for a failed read.
ph::string ReadString(ph::IInputStream* stream);
