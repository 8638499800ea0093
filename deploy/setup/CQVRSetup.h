#pragma once
// An empty class whose assignment operator the library exports; nothing
// calls it.

#define QVRSETUP_EXPORT __attribute__((visibility("default")))

class QVRSETUP_EXPORT CQVRSetup {
public:
    CQVRSetup& operator=(const CQVRSetup& other);
};
