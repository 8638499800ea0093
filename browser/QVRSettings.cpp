/*
 * Hands out one shared record, built on the first call.
 */
#include "browser/QVRSettings.h"

namespace qvrweb {

QVRSettings& programSettings() {
    static QVRSettings settings;
    return settings;
}

}  // namespace qvrweb
