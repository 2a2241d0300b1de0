/*
 * Turns an argument list into the text of an Exec value and back. Two layers of escaping are
 * involved: encode quotes the arguments one by one and then doubles the backslashes of the whole
 * line, and decode undoes them in the opposite order, first with unescapeString and then in a
 * character loop that splits and unquotes. Nothing is kept between calls, and both give nothing
 * rather than a partial result for input they refuse.
 */
#include "vesk/platform/linux/DesktopExec.h"

namespace vesk::DesktopExec {

namespace {

bool reserved(QChar c)
{
    static const QString chars = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return chars.contains(c);
}

bool hasControl(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// An empty argument needs quotes too, or it would vanish between two spaces. The argument a$b
// becomes "a\$b", and encode then stores it as "a\\$b".
QString quoted(const QString& argument)
{
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved(c);
    QString out;
    if (needsQuotes) {
        out += QLatin1Char('"');
        for (QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    } else {
        out = argument;
    }
    return out.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// The string-value unescape: \s \n \t \r \\.
std::optional<QString> unescapeString(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape, so the value is refused.
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: out += QLatin1Char('\\'); out += value[i]; break; // left for the quoting rules
        }
    }
    return out;
}

} // namespace

std::optional<QString> encode(const QStringList& arguments)
{
    QStringList parts;
    for (const QString& argument : arguments) {
        if (hasControl(argument))
            return std::nullopt;
        parts << quoted(argument);
    }
    return parts.join(QLatin1Char(' ')).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

std::optional<QStringList> decode(const QString& value)
{
    const auto line = unescapeString(value);
    if (!line)
        return std::nullopt;
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line->size(); ++i) {
        const QChar c = (*line)[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < line->size()) {
                // The character after a backslash is taken as it is, so an escaped quote does not
                // close the string.
                current += (*line)[++i];
            } else if (c == QLatin1Char('%') && i + 1 < line->size() && (*line)[i + 1] == QLatin1Char('%')) {
                current += c;
                ++i;
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // inArgument, not the text collected, tells whether there is an argument, so a quoted
            // empty one is kept.
            if (inArgument)
                arguments << std::exchange(current, {});
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('"')) {
            inQuotes = true;
        } else if (c == QLatin1Char('%') && i + 1 < line->size()) {
            // Inside a longer argument a field code is dropped and the rest stays: --file=%f gives
            // --file=, while a lone %f gives no argument.
            const QChar code = (*line)[++i];
            if (code == QLatin1Char('%'))
                current += code;
            else if (current.isEmpty() && (i + 1 == line->size() || (*line)[i + 1] == QLatin1Char(' ')))
                inArgument = false; // a field code standing alone expands to nothing here
        } else {
            current += c;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inArgument)
        arguments << current;
    return arguments;
}

} // namespace vesk::DesktopExec
