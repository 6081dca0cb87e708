#pragma once

namespace r52 {

class TGLanguage;

// Lets `language` set the captions of tab widget pages. Call once, before the
// first window is translated.
void InstallWidgetTranslation(TGLanguage& language);

} // namespace r52
