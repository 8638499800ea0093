#pragma once
// The packer's messages: string resources 1-15 in English and their German,
// Italian, French and Spanish copies at +100, +200, +300 and +400, chosen by
// the primary language of the user's default locale alone.

#include <string>

#include "platform/Types.h"
#include "platform/ui/ResourceModule.h"

enum ZipperMessage : UINT {
    IDS_INSTALLED = 1,
    IDS_NO_SPACE = 2,
    IDS_CANNOT_OPEN_TO_COMPRESS = 3,
    IDS_CANNOT_OPEN_TO_COMPRESS_2 = 4,
    IDS_ARCHIVE_NOT_CREATED = 5,
    IDS_CANNOT_OPEN_TO_PASTE = 6,
    IDS_CANNOT_OPEN_TO_READ = 7,
    IDS_ZIP_NOT_CREATED = 8,
    IDS_IMAGE_NOT_OPENED = 9,
    IDS_PACKAGE_NOT_OPENED = 10,
    IDS_ZIPFILE_GZ_NOT_CREATED = 11,
    IDS_FINAL_FILE_NOT_OPENED = 12,
    IDS_ARCHIVE_ERROR = 13,
    IDS_CANNOT_READ_COMPRESSED = 14,
    IDS_CANNOT_OPEN_TO_PASTE_2 = 15,
};

class ZipperMessages {
public:
    // The program's resources, registered as "zipper" on first use.
    static plat::ui::ResourceModule& module();

    // The id offset of a primary language: 7 German +100, 16 Italian +200,
    // 12 French +300, 10 Spanish +400, anything else English (0).
    static UINT languageOffset(DWORD primaryLanguage);

    // The text of message `id` in the user's language; empty when that copy
    // does not exist.
    static std::u16string text(UINT id);

    // Shows the message in a message box brought to the foreground, titled
    // "Velmora" for IDS_INSTALLED and "Zipper" otherwise. Nothing is shown when
    // the text cannot be loaded.
    static void show(UINT id);
};
