#pragma once
// Helpers for tests of the connection database's file formats: fixture
// files, Palm-format files from a description, and a readable dump of the
// whole database to compare before and after an operation.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/ConnectionSettings.h"
#include "platform/ui/MessageBox.h"

namespace velmora::test {

// The text of tests/fixtures/<relative>.
std::string readFixture(const std::string& relative);

// A Palm-format file built from a description (tools/pdbbuild), scrambled with
// the suite's scrambler. Fails the test on a description error.
std::vector<uint8_t> palmFileFrom(std::string_view description);

// Writes bytes as a device file, creating its folders.
void putDeviceFile(const std::u16string& devicePath, const std::vector<uint8_t>& bytes);

// Every database's version and records, and the settings the imports change,
// as text: equal texts mean nothing changed.
std::string dumpConnectionDatabase();
std::string dumpImportedSettings();

// A current selection under HKLM\SOFTWARE\Velmora\Connection and an empty
// browser settings key, as an installed device has them.
void installSelection(const CURRENT_SELECTION& selection);
void installBrowserSettingsKey();

// Makes this process an importing program of a device without a modem for
// the dial-up entry (only the data matters) whose user answers every message
// box with OK. Returns the responder it replaced; undo with
// setDialUpEntryBuilder(nullptr) and setMessageBoxResponder(previous).
plat::ui::MessageBoxResponder actAsImportingProgram();

}  // namespace velmora::test
