/*
 * Three known result codes get their own title and text keys; any other code gets the generic
 * unknown-error title with no text.
 */
#include "catalogue/ResultMessageKeys.h"

#include "catalogue/DownloadTypes.h"

ResultMessageKeys ResultMessageKeysFor(int resultCode) {
    switch (resultCode) {
        case kDownloadNotConnected:
            return {L"ml_Error_Network_Disconnect_Title", L"ml_Error_Network_Disconnect_Text"};
        case kDownloadFailed:
            return {L"ml_Error_Network_Busy_Title", L"ml_Error_Network_Busy_Text"};
        case kDownloadHashMismatch:
            return {L"ml_Error_File_Hash", nullptr};
        default:
            return {L"ml_Error_Network_Unknown", nullptr};
    }
}
