#pragma once
// The errors of the file fetcher, as the loader receives them: LoaderOnError
// with a caption ("File") and a message built from the language's format, the
// file's name and, for files that can't be opened or mapped, the system's
// reason. Both texts are wide and stay the sender's.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/browser/page/Loader.h"
#include "platform/Types.h"

namespace qvrweb {

enum FileError : int32_t {
    kFileOpenFailed = 32,   // "Unable to open file %s\n\n%s"
    kFileMapFailed = 33,    // "Unable to map file %s\n\n%s"
    kFileNotDrovix = 34,    // "File %s is not a valid QVRWeb drovix file."
    kFileNotPageFile = 35,  // "File %s is not a valid QVRWeb file."
};

class FileErrorReport {
public:
    // The caption, at most 32 characters.
    static std::u16string caption();
    // The message; the system error is shown for 32 and 33 only: 2, 3 and 14
    // by their texts, any other number in decimal.
    static std::u16string message(FileError error, std::u16string_view fileName, DWORD systemError);
    // Reports the error to the sink. When the message can't be allocated the
    // sink gets no caption and no message.
    static void send(qvr::LoaderSink* sink, FileError error, std::u16string_view fileName, DWORD systemError);
};

}  // namespace qvrweb
