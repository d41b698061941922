/*
 * Opens, deletes, reads and writes profile files for the scripts. The three functions that take a
 * name pass it through refused before joining it to profileFolder, so a new one has to do the
 * same. The item functions add null-stream handling and fixed fallback values to the platform's
 * stream functions.
 */
#include "game/ProfileFiles.h"

#include "framework/app/Application.h"
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "platform/Pointer.h"

#include <cctype>

namespace {

// The writer handed out for a refused name: it accepts nothing, and its release writes no file.
class RefusedWriter : public ph::IOutputStream {
public:
    // Zero accepted bytes counts as a failed write, so SerializePair stops after the key.
    int write(const void*, int) override { return 0; }
    bool seek(int) override { return false; }
};

// True means the caller must stop; the error record has then been written, with the calling
// function's name in it.
bool refused(const char* what, const ph::string& name)
{
    if (isSafeProfileName(name))
        return false;
    PH_LOG(ph::LogError) << what << ": profile name refused (outside the per-user folder) " << name;
    return true;
}

}  // namespace

bool isSafeProfileName(const ph::string& name)
{
    // "/x", "\x" and drive paths such as "C:x" or "C:\x" name places outside the folder.
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    // std::isalpha is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the cast.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return false;
    std::size_t start = 0;
    // Checks one component per pass, split at either slash. In "a/../b" the second pass compares
    // positions 2 to 4, finds ".." and refuses; "a..b" is one component and passes. The last
    // component sets start to size + 1, which ends the loop. An empty name passes.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == ph::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

ph::string profileFolder()
{
    return wf::application ? wf::application->userDataPath : ph::string();
}

void DeleteProfileFile(const ph::string& name)
{
    if (refused("DeleteProfileFile", name))
        return;
    ph::FileSystem::instance().remove(profileFolder() + name, true);
}

ph::IOutputStream* CreateProfileSerializer(const ph::string& name)
{
    // A real object and not null, so a script can write to it and release it like any other
    // writer.
    if (refused("CreateProfileSerializer", name))
        return new RefusedWriter;
    ph::FileWriter* writer = ph::FileSystem::instance().openWrite(profileFolder() + name, true);
    writer->appendChecksum = true;
    return writer;
}

ph::IInputStream* CreateProfileDeserializer(const ph::string& name)
{
    if (refused("CreateProfileDeserializer", name))
        return nullptr;
    return ph::FileSystem::instance().openRead(profileFolder() + name, true);
}

bool writeLengthPrefixedString(const ph::string& text, ph::IOutputStream* stream)
{
    return stream && ph::writeString(stream, text);
}

void WriteString(ph::IOutputStream* stream, const ph::string& text)
{
    // The result is dropped, so a script does not learn of a short write.
    writeLengthPrefixedString(text, stream);
}

void WriteNumber(ph::IOutputStream* stream, float value)
{
    if (stream)
        ph::writeNumber(stream, value);
}

void SerializePair(ph::IOutputStream* stream, const ph::string& key, float value)
{
    // A value after a cut-off key would be read back as part of the key's text.
    if (writeLengthPrefixedString(key, stream))
        ph::writeNumber(stream, value);
}

float ReadNumber(ph::IInputStream* stream)
{
    // The preset value is what a null stream returns.
    float value = 0.0f;
    if (stream)
        ph::readNumber(stream, value);
    return value;
}

ph::string ReadString(ph::IInputStream* stream)
{
    ph::string text;
    if (stream)
        ph::readString(stream, text);
    return text;
}
