#pragma once
// QVRUtil's own resources: the system captions it searches for and the cover
// dialog, one copy per language at the language offsets of SystemCaptions.

#include "platform/ui/ResourceModule.h"

namespace qvrutil {

inline constexpr UINT kCaptionConnect = 2;
inline constexpr UINT kCaptionGeneral = 3;
inline constexpr UINT kCaptionModem = 5;
inline constexpr UINT kCaptionConnectionManager = 10;
inline constexpr UINT kCaptionDeleteQuestion = 11;
inline constexpr UINT kCoverDialogId = 1001;

// The module "QVRUtil", registered when first asked for.
plat::ui::ResourceModule& utilResourceModule();

}  // namespace qvrutil
