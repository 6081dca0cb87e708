#pragma once

// Keyboard and screen-reader access for every window, drawn from the texts
// the translation puts in, so no page repeats it control by control.

#include <QString>

class QWidget;

namespace r52 {

class TGLanguage;

// A panel's property: the language key of what its controls belong to
// ("network1"). Screen readers hear its text before each control's name.
inline constexpr char AccessibleContextProperty[] = "accessibleContextKey";

// On `form` and the panels it holds (not on other windows):
// - a caption label gets its control as buddy: the control of the same key
//   beside it (Format1Lab, Format1Cmb), else the control next to it in its
//   layout row;
// - captions get mnemonics (Alt+letter) unique on the page they are on,
//   together with those outside the pages, so none collide in any language;
//   when a page has more captions than letters, a caption repeating another
//   one's text (network 2's) is the one left without;
// - controls get the tooltip of their language key with "Tip" appended (see
//   ToolTipKey), and captions the tooltip of their control;
// - controls without a name given by code get an accessible name: the
//   panels' context, then the caption (or the control's own key);
//   the description is the tooltip;
// - Tab follows the reading order (ReadingOrder()); it leaves grids, whose
//   cells the arrow keys go through.
// Runs again after a language switch; mnemonics and names follow the new texts.
void ApplyKeyboardAccess(QWidget* form);

// Makes `language` apply ApplyKeyboardAccess to every window it translates.
void InstallKeyboardAccess(TGLanguage& language);

// The tooltip key of the control named `objectName`: the first of
// name + "Tip", key + "Tip" and key-without-digits + "Tip" that `language`
// holds ("Format1CmbTip", "Format1Tip", "FormatTip"); empty when none.
[[nodiscard]] QString ToolTipKey(const QString& objectName, const TGLanguage& language);

// `text` without its mnemonic marks ("&&" stays one "&").
[[nodiscard]] QString WithoutMnemonic(const QString& text);
// The mnemonic letter of `text`, lower case; null when it has none.
[[nodiscard]] QChar MnemonicOf(const QString& text);

} // namespace r52
