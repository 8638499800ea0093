#pragma once
// Starting the device's mail program for a "mailto:" link of the browser.

#include "platform/Types.h"

// Starts "\windows\tmail.exe" on Pocket PC 2002 and 2003, else
// "\windows\pmail.exe", with the arguments "-to" and the recipient (as
// written in the link), then for each "name=value" of the link's query
// "-name" and the decoded value ("-name" alone for a part without "="). The
// arguments go to the program as a list; nothing of the link is ever read as
// a command line. A recipient, name or value holding a double quote or a
// control character is refused: nothing starts and FALSE is returned. TRUE
// once the program was asked to start (its failure to start is not reported).
BOOL brLaunchMail(const WCHAR* url);
