#include "vesk/core/TextSafety.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vesk {

QString traceSafe(const QString& text, qsizetype maxLength)
{
    QString out;
    out.reserve(qMin(text.size(), maxLength) + 8);
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (count >= maxLength) {
            out += QChar(0x2026);
            break;
        }
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\r')
            out += QStringLiteral("\\r");
        else if (u == '\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u{%1}").arg(unsigned(u), 0, 16);
        else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else
            out += c;
        ++count;
    }
    return out;
}

QString sanitizeFileName(const QString& text, const QString& fallback, qsizetype maxBytes)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '/' || u == 0 || u < 0x20 || u == 0x7f)
            name += QLatin1Char('_');
        else
            name += c;
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // Cut on a character boundary so the UTF-8 form fits.
    while (!name.isEmpty() && name.toUtf8().size() > maxBytes) {
        qsizetype cut = name.size() - 1;
        if (cut > 0 && name.at(cut).isLowSurrogate())
            --cut;
        name.truncate(cut);
    }
    name = name.trimmed();
    return name.isEmpty() ? fallback : name;
}

QString appleScriptLiteral(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString javaScriptLiteral(const QString& text)
{
    // QJsonDocument only encodes arrays and objects; take the one element back out.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return literal;
}

} // namespace vesk
