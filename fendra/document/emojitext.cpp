/*
 * Cuts a line of text into alternating runs of plain text and colour emoji, and finds the emoji
 * font to draw with. split works on whole code points: it decides whether one starts an emoji,
 * then takes in what continues the sequence. The start depends on a sorted range table, on the
 * character that follows and on whether the given font has the glyph; whatever fails this stays
 * text.
 */
#include "fendra/document/emojitext.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <iterator>

namespace emojitext {

namespace {

// Both ends belong to the range. The table must stay sorted and free of overlaps, as inRanges
// searches it by halves.
struct Range
{
    char32_t first;
    char32_t last;
};

// The characters shown as emoji by default (Unicode's Emoji_Presentation property).
constexpr Range kEmojiPresentation[] = {
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},
    {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},
    {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},
    {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},
    {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},
    {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393},
    {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4},
    {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
    {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC},
    {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A},
    {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C}, {0x1FA80, 0x1FA88},
    {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8},
    {0x1FAF0, 0x1FAF8},
};

constexpr char32_t kEmojiSelector = 0xFE0F;
constexpr char32_t kKeycap = 0x20E3;
constexpr char32_t kJoiner = 0x200D;

bool inRanges(char32_t c)
{
    // Finds the first range that begins after c, so the one before it is the sole candidate. For
    // 0x23F1 that is 0x23F0 to 0x23F0, which ends too early, so the answer is no; below 0x231A
    // there is no candidate.
    const auto after = std::upper_bound(std::begin(kEmojiPresentation), std::end(kEmojiPresentation), c,
                                        [](char32_t value, const Range& r) { return value < r.first; });
    return after != std::begin(kEmojiPresentation) && c <= std::prev(after)->last;
}

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// What continues the sequence begun before it: skin tones, selectors, the keycap mark, tags.
bool isModifier(char32_t c)
{
    return c == kEmojiSelector || c == kKeycap || (c >= 0x1F3FB && c <= 0x1F3FF)
           || (c >= 0xE0020 && c <= 0xE007F);
}

bool isKeycapBase(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'#' || c == U'*';
}

} // namespace

const QStringList& fontFamilies()
{
    static const QStringList families = {QStringLiteral("Noto Color Emoji"),
                                         QStringLiteral("Segoe UI Emoji"),
                                         QStringLiteral("Apple Color Emoji")};
    return families;
}

// The order of fontFamilies decides, not that of the installed fonts. The first call fixes the
// answer, even an empty one, so it must come once the application object exists.
QString installedFamily()
{
    // Read once: every text shape asks at each outline, and fonts are not installed while
    // the editor runs.
    static const QString found = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString& family : fontFamilies()) {
            if (installed.contains(family, Qt::CaseInsensitive))
                return family;
        }
        return QString();
    }();
    return found;
}

QList<Run> split(const QString& line, const QFont& emojiFont)
{
    // Code points, not UTF-16 units, so an emoji stored as a surrogate pair is one element.
    const QList<uint> chars = line.toUcs4();
    QList<Run> runs;
    const auto append = [&runs](const QList<uint>& sequence, bool emoji) {
        const QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(sequence.constData()),
                                               sequence.size());
        // Joining neighbours of the same kind keeps the runs alternating.
        if (!runs.isEmpty() && runs.last().emoji == emoji)
            runs.last().text += text;
        else
            runs.append({text, emoji});
    };
    const QFontMetricsF metrics(emojiFont);
    const bool haveFont = !emojiFont.family().isEmpty();
    qsizetype i = 0;
    while (i < chars.size()) {
        const char32_t c = chars.at(i);
        const char32_t next = i + 1 < chars.size() ? chars.at(i + 1) : 0;
        constexpr char32_t kTextSelector = 0xFE0E;
        // A digit alone is text, but "1" followed by U+20E3, or by U+FE0F, starts an emoji. A
        // following U+FE0E asks for the text form and overrides the rest. The font is asked about
        // the first character, not about the whole sequence.
        const bool starts = (inRanges(c) || next == kEmojiSelector
                             || (isKeycapBase(c) && next == kKeycap))
                            && next != kTextSelector && haveFont && metrics.inFontUcs4(c);
        if (!starts) {
            append({c}, false);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        // Takes one partner at most, so four flag letters in a row are read as two flags.
        if (isRegionalIndicator(c) && end < chars.size() && isRegionalIndicator(chars.at(end)))
            ++end;
        for (;;) {
            if (end < chars.size() && isModifier(chars.at(end))) {
                ++end;
            } else if (end + 1 < chars.size() && chars.at(end) == kJoiner) {
                // Takes the joiner and whatever follows it. For U+1F469 U+1F3FD U+200D U+1F4BB,
                // `end` goes from 1 to 2 over the skin tone and then to 4. A joiner that ends the
                // line has nothing to join and is left out of the sequence.
                end += 2;
            } else {
                break;
            }
        }
        append(chars.mid(i, end - i), true);
        i = end;
    }
    return runs;
}

} // namespace emojitext
