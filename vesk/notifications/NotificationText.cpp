#include "vesk/notifications/NotificationText.h"

#include <QList>
#include <QStringView>

namespace vesk {

namespace {

bool isInvisibleFormat(char32_t c)
{
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069)
        || c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F);
}

QString trimmedOf(const QString& text, bool (*isTrimmed)(char32_t))
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start).unicode()))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1).unicode()))
        --end;
    return text.mid(start, end - start);
}

bool isSpaceOrTab(char32_t c) { return c == u' ' || c == u'\t'; }
bool isWhite(char32_t c) { return QChar::isSpace(c); }

} // namespace

QString visibleScalars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const uint u : QStringView(text).toUcs4()) {
        const char32_t c = u;
        if (isInvisibleFormat(c))
            continue;
        if (QChar::isSpace(c))
            out += u' ';
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString actionLabel(const QString& actionName)
{
    const qsizetype newline = actionName.indexOf(u'\n');
    QString line = newline < 0 ? actionName : actionName.left(newline);
    if (line.startsWith(QLatin1String("Name:"))) {
        line = visibleScalars(line.mid(5).normalized(QString::NormalizationForm_C));
        line = trimmedOf(line, isWhite);
    }
    return line.toLower();
}

bool isAnswerLabel(const std::optional<QString>& label)
{
    if (!label)
        return false;
    const QString l = label->toLower().trimmed();
    if (l.isEmpty())
        return false;
    return l.startsWith(QLatin1String("answer")) || l.startsWith(QLatin1String("accept")) || l == QLatin1String("join");
}

QString cleanMessageText(const QString& text)
{
    return trimmedOf(visibleScalars(text.normalized(QString::NormalizationForm_C)), isSpaceOrTab);
}

QString alphanumericsOnly(const QString& text)
{
    QString out;
    for (const uint u : QStringView(text).toUcs4()) {
        const char32_t c = u;
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase: case QChar::Letter_Lowercase: case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier: case QChar::Letter_Other:
        case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit: case QChar::Number_Letter: case QChar::Number_Other:
            out += QString::fromUcs4(&c, 1);
            break;
        default:
            break;
        }
    }
    return out;
}

QString matchKey(const QString& text)
{
    return alphanumericsOnly(cleanMessageText(text).toLower());
}

QSet<QString> wordsOf(const QString& text, bool withDigitsAndMarks)
{
    QSet<QString> words;
    QString word;
    for (const char32_t scalar : text.toUcs4()) {
        const bool inWord = withDigitsAndMarks ? QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar)
                                               : QChar::isLetter(scalar);
        if (inWord) {
            word += QString::fromUcs4(&scalar, 1);
        } else if (!word.isEmpty()) {
            words.insert(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.insert(word);
    return words;
}

} // namespace vesk
