/*
 * Turns the difference between a device's current configuration and the frame about to be written
 * into a list of named setting changes. ListSettingChanges builds two views that differ only in
 * their settings image and lists the fields of each. It diffs the two lists and keeps the
 * "settings." names. MakeChange then splits out the network number, adds the user's wording to
 * numeric values, takes labels and shown forms from the field lists, rewrites raw byte differences
 * as offsets and blanks secret values. ChangeLine, ShownBefore, ShownAfter and ChangeWords only
 * render a finished change, for logs or for the window.
 */
#include "settings/change_list.h"

#include "i18n/g_language.h"

#include <QRegularExpression>
#include <array>

namespace r52 {

namespace {

// A number and the field that says it in the user's words.
struct Companion {
    const char* field;
    const char* words;
};

// Each number field is paired with the field that holds its wording. The wording field is looked
// up under the number's own prefix, so "settings.network1.accountId" pairs with
// "settings.network1.accountIdText".
constexpr std::array<Companion, 4> Companions = {{
    {"accountId", "accountIdText"},
    {"protocol", "protocolName"},
    {"panelType", "panelName"},
    {"mci.speedCode", "mci.speedBaud"},
}};

// The wording is added in parentheses, e.g. "6699" with wording "1A2B" gives "6699 (1A2B)". The
// text stays as it is when the wording field is missing or empty, or says the same thing, so no "5
// (5)" appears.
QString WithWords(const QString& text, const std::vector<TNamedField>& fields,
                  const QString& wordsName) {
    const TNamedField* words = FindField(fields, wordsName);
    if (words == nullptr)
        return text;
    const QString said = FieldText(words->value);
    return said.isEmpty() || said == text ? text : QStringLiteral("%1 (%2)").arg(text, said);
}

// The hex of both raw images, reduced to the offsets that differ.
void DescribeRawBytes(TSettingChange& change) {
    // Both values arrive as the whole image in hex text. Only the overlap of the two byte lengths
    // is compared, so bytes beyond the shorter image are never listed.
    const QByteArray a = QByteArray::fromHex(change.before.toLatin1());
    const QByteArray b = QByteArray::fromHex(change.after.toLatin1());
    QStringList before;
    QStringList after;
    // The checksum (offsets 0..1) follows from the rest.
    for (qsizetype i = settings_layout::ChecksumFirst; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i])
            continue;
        // Each differing byte becomes "offset:hh", with the offset in decimal and two lowercase
        // hex digits: byte 17 going from 0x0A to 0xFF gives "17:0a" and "17:ff". The cast through
        // uint8_t keeps bytes above 0x7F from widening as negative chars.
        before << QStringLiteral("%1:%2").arg(i).arg(static_cast<uint>(static_cast<uint8_t>(a[i])),
                                                     2, 16, QChar(u'0'));
        after << QStringLiteral("%1:%2").arg(i).arg(static_cast<uint>(static_cast<uint8_t>(b[i])),
                                                    2, 16, QChar(u'0'));
    }
    change.before = before.join(u' ');
    change.after = after.join(u' ');
}

TSettingChange MakeChange(const TFieldDifference& d, const std::vector<TNamedField>& before,
                          const std::vector<TNamedField>& after) {
    // Capture 1 is the network digit and capture 2 the name inside that network. The object is
    // static, so the pattern is built once.
    static const QRegularExpression network(QStringLiteral("^settings\\.network([12])\\.(.*)$"));
    // These are the defaults for a field of the whole device: network 0, and the part after
    // "settings." as the field name. The values start as the diff's texts.
    TSettingChange c{d.name, 0, d.name.mid(QStringLiteral("settings.").size()), d.a, d.b};
    const QRegularExpressionMatch m = network.match(d.name);
    // For a network field the prefix is "settings.networkN.", so the wording is looked up in the
    // same network as the number.
    const QString prefix = m.hasMatch() ? d.name.left(d.name.size() - m.captured(2).size())
                                        : QStringLiteral("settings.");
    if (m.hasMatch()) {
        c.network = m.captured(1).toInt();
        c.field = m.captured(2);
    }
    for (const Companion& companion : Companions) {
        if (c.field != QLatin1String(companion.field))
            continue;
        c.before = WithWords(c.before, before, prefix + companion.words);
        c.after = WithWords(c.after, after, prefix + companion.words);
    }
    // The before form comes from the old list. The label, the after form and the secret flag come
    // from the list of the image actually written, so a field found only in the old list has no
    // label.
    if (const TNamedField* field = FindField(before, d.name))
        c.shownBefore = field->shown;
    if (const TNamedField* field = FindField(after, d.name)) {
        c.label = field->label;
        c.shownAfter = field->shown;
        c.secret = field->secret;
    }
    // The shown forms are replaced by the offset text, so the pages show the differing bytes
    // rather than the whole dump.
    if (c.field == QLatin1String("raw")) {
        DescribeRawBytes(c);
        c.shownBefore = {c.before, {}, {}};
        c.shownAfter = {c.after, {}, {}};
    }
    // A code change is named, never shown: the list goes to screens and logs.
    if (c.secret) {
        // This runs after the wording and raw rewrites, so neither of them can put a code's digits
        // back into the values.
        c.before.clear();
        c.after.clear();
        c.shownBefore = {};
        c.shownAfter = {};
    }
    return c;
}

} // namespace

std::vector<TSettingChange> ListSettingChanges(const TConfigView& device,
                                               const TDeviceFrame& written) {
    // Every write sends a checksum of its own, so neither side's stored one
    // (a file keeps it in the other byte order) counts as a change.
    TConfigView was = device;
    // Both sides get a freshly computed checksum, so a checksum difference alone never makes a
    // change. Only the settings image differs between was and next; everything else in the view is
    // copied from the same device view.
    was.settings.SetChecksum();
    TConfigView next = device;
    next.settings = TSettingsImage(written);
    next.settings.SetChecksum();
    const std::vector<TNamedField> before = ListFields(was);
    const std::vector<TNamedField> after = ListFields(next);
    std::vector<TSettingChange> changes;
    // Differences outside "settings." are dropped. DiffFields' order is kept, which is the table
    // order promised to callers.
    for (const TFieldDifference& d : DiffFields(before, after))
        if (d.name.startsWith(QLatin1String("settings.")))
            changes.push_back(MakeChange(d, before, after));
    return changes;
}

QString ChangeLine(const TSettingChange& change) {
    if (change.secret)
        return QStringLiteral("%1: changed (codes are not shown)").arg(change.name);
    return QStringLiteral("%1: %2 -> %3").arg(change.name, change.before, change.after);
}

QString ShownBefore(const TSettingChange& change, TGLanguage& lang) {
    // A default shown form means none was recorded (e.g. a change built by hand), so the plain
    // value text is used.
    return change.shownBefore == TFieldShown{} ? change.before
                                               : ShownText(change.shownBefore, lang);
}

QString ShownAfter(const TSettingChange& change, TGLanguage& lang) {
    return change.shownAfter == TFieldShown{} ? change.after : ShownText(change.shownAfter, lang);
}

QString ChangeLine(const TSettingChange& change, TGLanguage& lang) {
    // Without a label key the full dotted name is used; with one, LabelText is asked to include
    // the network.
    const QString label =
        change.label.key.isEmpty() ? change.name : LabelText(change.label, lang, true);
    if (change.secret)
        return QStringLiteral("%1: %2").arg(label, lang.Translate(QStringLiteral("codeNotShown")));
    return QStringLiteral("%1: %2 -> %3")
        .arg(label, ShownBefore(change, lang), ShownAfter(change, lang));
}

// The window's words for a setting: its label in the window's language, its
// field name when it has none.
QString ChangeWords(const TSettingChange& change, bool withNetwork) {
    // Without a label the short field name is returned, not the dotted name that ChangeLine uses.
    if (change.label.key.isEmpty())
        return change.field;
    // The copy carries the change's network number, so LabelText can name the network when
    // withNetwork is set; the stored label is left unchanged.
    TFieldLabel label = change.label;
    label.network = change.network;
    return LabelText(label, TGLanguage::Instance(), withNetwork);
}

} // namespace r52
