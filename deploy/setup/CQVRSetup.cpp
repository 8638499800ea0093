/*
 * Defines an assignment that copies nothing and returns its own object.
 */
#include "deploy/setup/CQVRSetup.h"

CQVRSetup& CQVRSetup::operator=(const CQVRSetup&) { return *this; }
