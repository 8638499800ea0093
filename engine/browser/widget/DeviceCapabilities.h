#pragma once
// What the device tells the proxy about itself in a first request's
// capability field: an option mask of 15 and thirteen fixed bytes.

#include "engine/transport/extension.h"

// Fills the record (17 bytes of content: the mask in machine order, then
// 03 30 01 00 02 00 01 00 08 01 00 01 00). Returns 1; 0 without a record.
extern "C" int get_device_capabilities(qvr::CapabilityRecord* record);
