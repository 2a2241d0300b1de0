/*
 * Answers phone and name queries by parsing the folder's cards and scanning them in file-name
 * order. parse() keeps names as folded words and phones as bare digits, and the two matching
 * methods put the query through the same helpers, so both sides are compared in one form. A change
 * to a helper therefore affects stored and queried text alike. Only the folder path is kept
 * between queries.
 */
#include "vesk/platform/linux/VCardFolderContacts.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace vesk {

namespace {

// Lower-cased, without accents.
QString folded(const QString& text)
{
    // Decomposition splits an accented letter into its base and a combining mark, which the loop
    // drops: "É" ends as "e".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toLower());
    return out;
}

// The folded runs of letters and digits, anything else being a separator: "Jean-Luc" gives "jean"
// and "luc".
QStringList words(const QString& text)
{
    QStringList out;
    QString current;
    for (const QChar c : folded(text)) {
        if (c.isLetterOrNumber()) {
            current.append(c);
        } else if (!current.isEmpty()) {
            out << current;
            current.clear();
        }
    }
    // The last word has no separator after it to push it out.
    if (!current.isEmpty())
        out << current;
    return out;
}

QString digits(const QString& text)
{
    QString out;
    // Digits of other scripts become ASCII ones, so the same number compares equal however it was
    // typed. A leading "+" is lost with the other punctuation.
    for (const QChar c : text)
        if (c.isDigit())
            out.append(QChar(u'0' + c.digitValue()));
    return out;
}

// Undoes backslash escapes. An escaped line break becomes a space, which keeps names on one line;
// a lone backslash at the very end stays.
QString unescaped(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            out.append(n == u'n' || n == u'N' ? QChar(u' ') : n);
        } else {
            out.append(value[i]);
        }
    }
    return out;
}

// The inline picture of a PHOTO line, or nothing for a link or a broken value.
QByteArray photoData(const QString& params, const QString& value)
{
    QByteArray encoded;
    if (value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const qsizetype comma = value.indexOf(u',');
        if (comma < 0 || !value.left(comma).contains(QLatin1String(";base64"), Qt::CaseInsensitive))
            return {};
        encoded = value.mid(comma + 1).toLatin1();
    } else if (params.contains(QLatin1String("ENCODING=B"), Qt::CaseInsensitive)) {
        encoded = value.toLatin1();
    } else {
        return {}; // a URI: never fetched
    }
    // Base64 takes four characters for three bytes: refuse before decoding anything too large.
    if (encoded.size() / 4 * 3 > VCardFolderContacts::maxPhotoBytes)
        return {};
    // Strict decoding: one bad character gives an empty result instead of a damaged picture.
    const auto result = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

} // namespace

VCardFolderContacts::VCardFolderContacts(QString folder) : m_folder(std::move(folder)) {}

QList<VCardFolderContacts::Card> VCardFolderContacts::parse(const QByteArray& text)
{
    // Unfold: a line that begins with a space or a tab continues the one before.
    QStringList lines;
    for (QString line : QString::fromUtf8(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if ((line.startsWith(u' ') || line.startsWith(u'\t')) && !lines.isEmpty())
            lines.last().append(line.mid(1));
        else
            lines << line;
    }
    QList<Card> cards;
    std::optional<Card> card;
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString head = line.left(colon);
        const QString value = line.mid(colon + 1);
        // "item1.TEL;TYPE=cell:555" has the head "item1.TEL;TYPE=cell", which gives the name "TEL"
        // and the params "TYPE=cell".
        QString name = head.section(u';', 0, 0).toUpper();
        if (name.contains(u'.'))
            name = name.section(u'.', -1); // a group prefix ("item1.TEL")
        const QString params = head.section(u';', 1);
        if (name == QLatin1String("BEGIN") && value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            card = Card(); // a card left open before is broken and dropped
        } else if (!card) {
            continue;
        } else if (name == QLatin1String("END")) {
            // Cards join the result only here, so one without an END is never returned, nor is one
            // with no name at all.
            if (!card->card.fullName.isEmpty() || !card->nameWords.isEmpty())
                cards << *card;
            card.reset();
        } else if (name == QLatin1String("FN")) {
            card->card.fullName = unescaped(value).trimmed();
            card->nameWords << words(card->card.fullName);
        } else if (name == QLatin1String("N")) {
            card->nameWords << words(unescaped(value).replace(u';', u' '));
        } else if (name == QLatin1String("NICKNAME")) {
            card->card.nickname = unescaped(value).section(u',', 0, 0).trimmed();
            card->nameWords << words(unescaped(value));
        } else if (name == QLatin1String("TEL")) {
            QString v = value;
            if (v.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                v = v.mid(4);
            if (const QString d = digits(v); !d.isEmpty())
                card->phones << d;
        } else if (name == QLatin1String("PHOTO") && card->card.thumbnail.isEmpty()) {
            // The first picture that decodes wins; a PHOTO that gave nothing leaves the field
            // empty for a later one to fill.
            card->card.thumbnail = photoData(params, value);
        }
    }
    return cards;
}

std::optional<QList<VCardFolderContacts::Card>> VCardFolderContacts::read() const
{
    // A missing folder counts as having no contacts, not as a failure, so queries then return an
    // empty list.
    QDir dir(m_folder);
    if (!dir.exists())
        return QList<Card>();
    QList<Card> all;
    const QStringList files = dir.entryList({QStringLiteral("*.vcf")}, QDir::Files | QDir::Readable, QDir::Name);
    // Sorted names make the cap pick the same files each time. Files skipped below still count
    // towards it.
    for (qsizetype i = 0; i < files.size() && i < maxFiles; ++i) {
        QFile f(dir.filePath(files[i]));
        if (f.size() > maxFileBytes || !f.open(QIODevice::ReadOnly))
            continue;
        // The read is bounded as well, since the file may have grown after its size was checked.
        all << parse(f.read(maxFileBytes));
    }
    return all;
}

std::optional<QList<ContactCard>> VCardFolderContacts::matchingPhone(const QString& number) const
{
    const auto cards = read();
    if (!cards)
        return std::nullopt;
    const QString wanted = digits(number);
    QList<ContactCard> found;
    // A query without digits, such as a withheld caller's text, matches no card.
    if (wanted.isEmpty())
        return found;
    for (const Card& c : *cards) {
        const bool match = std::any_of(c.phones.cbegin(), c.phones.cend(), [&](const QString& p) {
            if (p == wanted)
                return true;
            // Lets a local form meet an international one: "5550100" matches "15555550100". Below
            // seven digits only equality counts, or a short code would match many numbers ending
            // in it.
            return p.size() >= 7 && wanted.size() >= 7 && (p.endsWith(wanted) || wanted.endsWith(p));
        });
        if (match)
            found << c.card;
    }
    return found;
}

std::optional<QList<ContactCard>> VCardFolderContacts::matchingName(const QString& name) const
{
    const auto cards = read();
    if (!cards)
        return std::nullopt;
    const QStringList wanted = words(name);
    QList<ContactCard> found;
    // Needed because all_of is true for an empty list: a query of only punctuation would otherwise
    // match every card.
    if (wanted.isEmpty())
        return found;
    for (const Card& c : *cards) {
        // Word order is free, and two query words may match the same name word: "sm jo" finds
        // "John Smith".
        const bool match = std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString& w) {
            return std::any_of(c.nameWords.cbegin(), c.nameWords.cend(), [&](const QString& n) { return n.startsWith(w); });
        });
        if (match)
            found << c.card;
    }
    return found;
}

} // namespace vesk
