#pragma once
// The language keys of the message that tells the user about a failed
// request or transfer, by its result code. The pages, the main window and
// the self-update all word a failure the same way.

struct ResultMessageKeys {
    const wchar_t* titleKey;
    const wchar_t* textKey;  // null when the message has no second text
};

ResultMessageKeys ResultMessageKeysFor(int resultCode);
