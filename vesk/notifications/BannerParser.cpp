/*
 * Turns the accessibility tree of the notification windows into banners and call alerts.
 * collectBanners walks down from a start element and reuses the reading of each element whose
 * change count is the same as before; collectUncounted does the actual recognising and calls back
 * into collectBanners for children. finishScan ends a scan and drops readings of start elements
 * that were not walked again. A call alert is only noted during the walk; readCallBanner extracts
 * its caller and controls in a separate step. The readings, the set of start elements and the
 * pointer to the list being filled are shared by these walks.
 */
#include "vesk/notifications/BannerParser.h"

#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/NotificationText.h"
#include "vesk/notifications/NotificationTrace.h"

#include <utility>

namespace vesk {

namespace {

const QString kRole = QStringLiteral("AXRole");
const QString kSubrole = QStringLiteral("AXSubrole");
const QString kIdentifier = QStringLiteral("AXIdentifier");
const QString kDescription = QStringLiteral("AXDescription");
const QString kTitle = QStringLiteral("AXTitle");
const QString kValue = QStringLiteral("AXValue");
const QString kDot = QStringLiteral(" · ");
const QString kComma = QStringLiteral(", ");
const QString kChangeCount = QString::fromLatin1(changeCountAttribute);

// Searched for inside a lower-cased text, so these must be lower case.
const QStringList kCallWords{"call", "phone", "facetime", "incoming", "audio", "video"};
// Compared with the whole lower-cased label, so "End Call" matches but "Weekend" does not.
const QStringList kEndLabels{"end", "end call", "hang up", "leave", "end call button"};
// The labels that may appear literally in a trace; describeControls replaces others by their
// length.
const QSet<QString> kKnownControlLabels{"answer", "accept", "decline", "reject", "end",     "end call", "hang up",
                                        "leave",  "mute",   "unmute",  "video",  "camera",  "speaker",  "audio",
                                        "hold",   "keypad", "message", "more",   "show",    "hide",     "details",
                                        "share",  "add",    "close",   "options"};

QString firstLine(const QString& text)
{
    const qsizetype newline = text.indexOf(u'\n');
    return newline < 0 ? text : text.left(newline);
}

// The standard text form of a list of texts: ["a", "b"].
QString listText(const QStringList& items)
{
    QStringList quoted;
    for (const QString& i : items)
        quoted << QStringLiteral("\"") + i + QStringLiteral("\"");
    return QStringLiteral("[") + quoted.join(kComma) + QStringLiteral("]");
}

// "Answer with Audio" passes by its beginning, but "join" has to be the whole label, so "Join
// later" does not pass.
bool passesAnswerTest(const QString& label)
{
    const QString l = visibleScalars(label.normalized(QString::NormalizationForm_C)).trimmed().toLower().trimmed();
    return l.startsWith(QLatin1String("answer")) || l.startsWith(QLatin1String("accept")) || l == QLatin1String("join");
}

} // namespace

namespace BannerWords {
bool isCallApp(const std::optional<QString>& appName)
{
    // A missing name equals neither text, so a banner without an application is not a call.
    return appName == QLatin1String("FaceTime") || appName == QLatin1String("Phone");
}
bool isMusicApp(const std::optional<QString>& appName)
{
    return appName == QLatin1String("Music") || appName == QLatin1String("Spotify");
}
bool isPlayerApp(const std::optional<QString>& appName, const std::optional<QString>& playerID,
                 const std::optional<QString>& playerName)
{
    // A blank name is refused first; otherwise it would match a player whose name is empty.
    if (!appName || appName->trimmed().isEmpty())
        return false;
    const auto same = [&](const std::optional<QString>& name) {
        return name && name->compare(appName->trimmed(), Qt::CaseInsensitive) == 0;
    };
    return same(playerID) || same(playerName);
}
} // namespace BannerWords

namespace {
// Parts joined by " · "; a single part is kept as it is (shared, not copied).
QString joinedByDot(const QStringList& parts)
{
    return parts.size() == 1 ? parts.first() : parts.join(kDot);
}
} // namespace

// Banners and keys run in parallel: the key at an index belongs to the banner at that index, so
// both lists are always extended together. A later call alert replaces an earlier one, while a
// window without one leaves it in place.
void BannerParser::add(BannerScan& scan, const QList<Banner>& banners, const QList<std::size_t>& keys,
                       const std::optional<AXElement>& callAlert)
{
    // The first (often the only) window's lists are taken as they are: shared, not copied.
    if (scan.banners.isEmpty()) {
        scan.banners = banners;
        scan.keys = keys;
    } else {
        scan.banners += banners;
        scan.keys += keys;
    }
    if (callAlert)
        scan.callAlert = callAlert;
}

void BannerParser::collectBanners(const AXElement& element, int depth, BannerScan& scan)
{
    // Bounds the walk, since each level costs further accessibility calls.
    if (depth >= 12)
        return;
    const auto counted = m_ax.copyAttribute(element, kChangeCount);
    const double* changes = counted.ok() ? std::get_if<double>(&*counted.value) : nullptr;
    // Without a numeric count there is no telling whether the element changed, so it is read anew
    // at each scan. Its children may still have counts and readings of their own.
    if (!changes) {
        collectUncounted(element, depth, scan);
        return;
    }
    const quint64 id = element.id();
    // Inside the reading of another counted element this one is listed as its child; otherwise it
    // is a start element, for finishScan to compare. This happens before the reuse below, so an
    // unchanged element also counts as still present.
    if (m_readBeneath)
        m_readBeneath->append(id);
    else
        m_walkedFrom.insert(id);
    const auto known = m_readings.find(id);
    // The same count stands for the whole subtree: its banners, keys and call alert are taken over
    // without visiting a child.
    if (known != m_readings.end() && known->changes == *changes) {
        add(scan, known->banners, known->keys, known->callAlert);
        return;
    }
    // What it held before, to forget what it holds no more.
    QList<quint64> before;
    if (known != m_readings.end()) {
        // The list is moved out before the entry goes. The walk below inserts into the same table,
        // so the iterator must not be used after it.
        before = std::move(known->beneath);
        m_readings.erase(known);
    }
    // Counted before it is read: a change made meanwhile reads again at the next scan.
    BannerScan own;
    Reading reading{*changes, {}, {}, std::nullopt, {}};
    // From here on, counted elements below report to this reading, and the outer list is put back
    // afterwards. If A holds B and B holds C, then B is listed under A and C only under B. The
    // pointer refers to a local list, so it must be restored before the reading is moved into the
    // table.
    QList<quint64>* const outer = std::exchange(m_readBeneath, &reading.beneath);
    collectUncounted(element, depth, own);
    m_readBeneath = outer;
    // Handed to the caller's scan first, because the next lines move the lists away.
    add(scan, own.banners, own.keys, own.callAlert);
    reading.banners = std::move(own.banners);
    reading.keys = std::move(own.keys);
    reading.callAlert = own.callAlert;
    if (!before.isEmpty()) {
        // Children held before but not now lose their readings: with 7 and 8 before and 7 and 9
        // now, 8 is forgotten together with everything beneath it.
        const QSet<quint64> still(reading.beneath.cbegin(), reading.beneath.cend());
        for (const quint64 gone : std::as_const(before))
            if (!still.contains(gone))
                forget(gone);
    }
    m_readings.insert(id, std::move(reading));
}

void BannerParser::forget(quint64 element)
{
    const auto known = m_readings.find(element);
    if (known == m_readings.end())
        return;
    // The entry is erased before its children are followed, so the recursion ends even if an
    // element were listed beneath itself.
    const QList<quint64> beneath = std::move(known->beneath);
    m_readings.erase(known);
    for (const quint64 child : beneath)
        forget(child);
}

// Belongs after all windows of a scan have been walked. Called after each window, it would take
// the start elements of the others for gone and throw their readings away.
void BannerParser::finishScan()
{
    for (const quint64 start : std::as_const(m_lastWalkedFrom))
        if (!m_walkedFrom.contains(start))
            forget(start);
    // The set of this scan becomes the one to compare with, and the next scan starts with an empty
    // set.
    m_lastWalkedFrom = std::exchange(m_walkedFrom, {});
}

// A call alert and a banner end the descent, a stack is opened and then searched like any other
// element, and everything else only leads on to its children.
void BannerParser::collectUncounted(const AXElement& element, int depth, BannerScan& scan)
{
    const QString subrole = axText(m_ax, element, kSubrole).value_or(QString());
    const auto identifier = axText(m_ax, element, kIdentifier);
    if (identifier == QLatin1String("FACETIME_NOTIFICATION")) {
        scan.callAlert = element;
        return;
    }
    if (subrole.contains(QLatin1String("Stack"))) {
        const QStringList names = axActionNames(m_ax, element);
        bool fresh = false;
        {
            // The lock covers only the set of stacks, not the action below, which calls into
            // another process and may take long. The stack is marked even if it offers no matching
            // action, so it is not tried again.
            std::lock_guard lock(m_stacksMutex);
            const QString key = identifier.value_or(QString());
            fresh = !m_expandedStacks.contains(key);
            m_expandedStacks.insert(key);
        }
        if (fresh)
            for (const QString& name : names)
                if (actionLabel(name) == QLatin1String("show details")) {
                    m_ax.performAction(element, name);
                    break;
                }
    } else if (subrole.contains(QLatin1String("NotificationCenterBanner")) || subrole.contains(QLatin1String("NotificationCenterAlert"))
               || subrole.contains(QLatin1String("NotificationCenterNotification"))) {
        // A banner without a readable title adds neither key nor entry, which keeps the two lists
        // in step.
        if (auto banner = readBanner(element)) {
            banner->element = element;
            scan.keys.append(bannerKey(*banner));
            scan.banners.append(*banner);
        }
        // What lies beneath a banner is its own content, already taken by readBanner.
        return;
    }
    for (const AXElement& child : axChildren(m_ax, element))
        collectBanners(child, depth + 1, scan);
}

// Texts come in tree order with blank ones left out; readBanner relies on this when it takes the
// first as the title.
void BannerParser::collectStaticTexts(const AXElement& element, int depth, QStringList& into) const
{
    if (depth >= 8)
        return;
    if (axText(m_ax, element, kRole) == QLatin1String("AXStaticText")) {
        const QString value = axText(m_ax, element, kValue).value_or(QString()).trimmed();
        if (!value.isEmpty())
            into << value;
    }
    for (const AXElement& child : axChildren(m_ax, element))
        collectStaticTexts(child, depth + 1, into);
}

// Looks at direct children only and needs both an identifier and a value. With a repeated
// identifier the last value wins, and a value may be empty after trimming.
QHash<QString, QString> BannerParser::labelledTexts(const AXElement& element) const
{
    QHash<QString, QString> labels;
    for (const AXElement& child : axChildren(m_ax, element)) {
        const auto identifier = axText(m_ax, child, kIdentifier);
        const auto value = axText(m_ax, child, kValue);
        if (identifier && value)
            labels.insert(*identifier, value->trimmed());
    }
    return labels;
}

// Tries three sources in falling order of reliability: labelled children including the
// application, then the static texts with the application taken from the description, and last the
// description alone. Nothing is returned when none yields a title or enough parts.
std::optional<Banner> BannerParser::readBanner(const AXElement& element) const
{
    Banner banner;
    const QHash<QString, QString> labels = labelledTexts(element);
    // A banner that names its application in a child of its own says each field apart: nothing is
    // cut out of the joined description, so commas and colons in names arrive whole. Its texts are
    // taken as the tree holds them, not copied.
    if (const auto app = labels.constFind(QStringLiteral("app")); app != labels.cend()) {
        if (!app->isEmpty())
            banner.appName = *app;
        QStringList body;
        // The order matters: subtitle "Lunch" and body "At noon?" become "Lunch · At noon?".
        for (const char* key : {"subtitle", "body"})
            if (const QString v = labels.value(QString::fromLatin1(key)); !v.isEmpty())
                body << v;
        banner.title = labels.value(QStringLiteral("title"));
        // Without a title the subtitle moves up, or else the body, and is removed from the text so
        // that it does not show twice. The application's name is the last resort.
        if (banner.title.isEmpty() && !body.isEmpty())
            banner.title = body.takeFirst();
        banner.body = joinedByDot(body);
        if (banner.title.isEmpty() && banner.appName)
            banner.title = *banner.appName;
        if (banner.title.isEmpty())
            return std::nullopt;
        return banner;
    }
    QStringList texts;
    collectStaticTexts(element, 0, texts);
    const auto description = axText(m_ax, element, kDescription);
    std::optional<QString> appCandidate;
    if (description) {
        // The part before the first ", ", when there is one.
        const qsizetype comma = description->indexOf(kComma);
        // For "Mail, Anna, Hi" with the texts "Anna" and "Hi" the candidate is "Mail". If the
        // first part is itself among the texts it is content, and the application stays unknown.
        if (comma >= 0 && !texts.contains(description->left(comma)))
            appCandidate = description->left(comma);
    }
    if (!texts.isEmpty()) {
        // A labelled title is preferred to the first text, whose place depends on the layout of
        // the tree.
        if (!labels.value(QStringLiteral("title")).isEmpty()) {
            banner.title = labels.value(QStringLiteral("title"));
            QStringList body;
            for (const char* key : {"subtitle", "body"})
                if (const QString v = labels.value(QString::fromLatin1(key)); !v.isEmpty())
                    body << v;
            banner.body = joinedByDot(body);
        } else {
            banner.title = texts.first();
            banner.body = joinedByDot(texts.mid(1));
        }
        banner.appName = appCandidate;
        return banner;
    }
    if (!description)
        return std::nullopt;
    const QStringList parts = description->split(kComma);
    // A description with no separator cannot be divided into title and body.
    if (parts.size() < 2)
        return std::nullopt;
    // Two parts are title and body with no application: "Anna, Hi". From three on the first is the
    // application, and the rest is joined again, so "Mail, Anna, Hi, there" keeps "Hi, there" as
    // its body.
    if (parts.size() == 2) {
        banner.title = parts[0];
        banner.body = parts[1];
    } else {
        banner.appName = parts[0];
        banner.title = parts[1];
        banner.body = parts.mid(2).join(kComma);
    }
    return banner;
}

// The title is consulted only when the element has no description.
std::optional<QString> BannerParser::label(const AXElement& element) const
{
    if (auto d = axText(m_ax, element, kDescription))
        return d;
    return axText(m_ax, element, kTitle);
}

// Works in three stages: one walk gathers controls and candidates for the name, then the best name
// is chosen, then the way to answer is settled. The name comes from a labelled or generic element,
// else the avatar, else the alert's own description, else a reading of its picture.
std::optional<CallBanner> BannerParser::readCallBanner(const AXElement& alert)
{
    CallBanner result;
    std::optional<QString> nameSlot;
    std::optional<QString> detailSlot;
    std::optional<QString> avatar;

    std::function<void(const AXElement&, int)> walk = [&](const AXElement& e, int depth) {
        if (depth >= 8)
            return;
        const auto role = axText(m_ax, e, kRole);
        const auto identifier = axText(m_ax, e, kIdentifier);
        const auto description = axText(m_ax, e, kDescription);
        const auto lbl = label(e);
        // Stays false for a button with an unknown label, so that it can still be recognised as
        // the avatar below.
        bool matched = false;
        if (role == QLatin1String("AXButton")) {
            matched = true;
            if (isAnswerLabel(lbl))
                result.answer = e;
            else if (lbl == QLatin1String("Decline") || lbl == QLatin1String("Reject"))
                result.decline = e;
            else if (lbl && kEndLabels.contains(lbl->toLower()))
                result.end = e;
            else
                matched = false;
        } else if (role == QLatin1String("AXPopUpButton")) {
            matched = true;
            result.menu = e;
            if (description == QLatin1String("Decline"))
                result.decline = e;
            // A menu does not displace an answer button found earlier, whereas an answer button
            // met later replaces the menu.
            if (!result.answer && isAnswerLabel(description))
                result.answer = e;
            // "Name:Message" followed by further lines gives the label "Message". The full action
            // name is kept beside it, because performing the action needs it unshortened.
            for (const QString& name : axActionNames(m_ax, e))
                if (name.startsWith(QLatin1String("Name:")))
                    result.options.append({firstLine(name).mid(5), name});
        }
        if (!matched) {
            if (identifier == QLatin1String("AvatarView")) {
                avatar = description;
            } else if (const QHash<QString, QString> parts = role == QLatin1String("AXGenericElement") && !nameSlot
                                                                 ? labelledTexts(e) : QHash<QString, QString>();
                       !parts.value(QStringLiteral("name")).isEmpty()) {
                // The caller and the detail as values of their own: a name with a comma stays whole.
                nameSlot = parts.value(QStringLiteral("name"));
                if (const QString detail = parts.value(QStringLiteral("detail")); !detail.isEmpty())
                    detailSlot = detail;
            } else if (role == QLatin1String("AXGenericElement") && description && !description->isEmpty() && !nameSlot) {
                // "Anna, mobile, Work" gives the name "Anna" and the detail "mobile · Work". The
                // first element to supply a name wins, since later ones are skipped once it is
                // set.
                const QStringList pieces = description->split(kComma);
                nameSlot = pieces.first();
                if (pieces.size() > 1)
                    detailSlot = pieces.mid(1).join(kDot);
            }
        }
        // Children are visited even beneath a recognised control, as an element can hold further
        // ones.
        for (const AXElement& child : axChildren(m_ax, e))
            walk(child, depth + 1);
    };
    walk(alert, 0);

    std::optional<QString> name;
    std::optional<QString> detail;
    if (nameSlot) {
        name = nameSlot;
        detail = detailSlot;
    } else if (avatar) {
        name = avatar;
    } else {
        const auto ownDescription = axText(m_ax, alert, kDescription);
        const QString trimmed = ownDescription.value_or(QString()).trimmed();
        bool caller = false;
        if (!trimmed.isEmpty()) {
            QStringList parts = trimmed.split(kComma);
            // "FaceTime, Anna, mobile" loses its first part and yields "Anna" with the detail
            // "mobile". A lone "FaceTime" stays and is then found to be generic.
            if (parts.size() >= 2 && BannerWords::isCallApp(parts.first()))
                parts.removeFirst();
            const QString first = parts.first().toLower();
            // A first part such as "Incoming audio call" describes the call and not the caller, so
            // it is not used as a name.
            const bool generic = std::any_of(kCallWords.cbegin(), kCallWords.cend(), [&](const QString& w) { return first.contains(w); });
            // Traced once in the parser's lifetime, as an alert is read again and again while it
            // rings.
            if (!m_callDescriptionTraced) {
                m_callDescriptionTraced = true;
                Trace::callAlertDescription(parts, generic);
            }
            if (!generic) {
                caller = true;
                name = parts.first();
                if (parts.size() > 1)
                    detail = parts.mid(1).join(kDot);
                // Marks that the name did not come from the alert's elements; the alert itself is
                // then handed along at the end.
                result.unreadable = true;
            }
        }
        // The picture is read only as a last resort: no caller in the description, no answer
        // control in the tree, and a reader installed.
        if (!caller && !result.answer && m_readAlertPicture) {
            // Alerts without a description are told apart by their element, so one caller's
            // reading never stands for another's.
            const QString key = ownDescription && !ownDescription->isEmpty()
                ? *ownDescription
                : QStringLiteral("call#%1").arg(alert.id());
            if (const auto reading = m_readAlertPicture(alert, key)) {
                name = reading->name;
                detail = reading->detail;
                result.acceptPoint = reading->acceptPoint;
                result.declinePoint = reading->declinePoint;
                result.unreadable = true;
            }
        }
    }

    // An answer control found directly is pressed. Otherwise the first menu option that passes the
    // test becomes the answer and leaves the options, so it is not offered twice. Removing it
    // inside the loop is harmless because the loop ends there.
    if (result.answer) {
        result.answerAction = QStringLiteral("AXPress");
    } else if (result.menu && !result.options.isEmpty()) {
        for (qsizetype i = 0; i < result.options.size(); ++i)
            if (passesAnswerTest(result.options[i].label)) {
                result.answer = result.menu;
                result.answerAction = result.options[i].action;
                result.options.removeAt(i);
                break;
            }
    }
    // With neither a way to answer nor a name there is nothing to present.
    if (!result.answer && !name && !avatar)
        return std::nullopt;

    // Complete means answer together with decline, or end without either. Answer alone, decline
    // alone or no control at all is traced, to show what the alert did offer.
    const bool incomplete = (result.answer && !result.decline) || (result.decline && !result.answer)
        || (!result.answer && !result.decline && !result.end);
    if (incomplete)
        traceCallAlertControls(alert);

    // The general text appears when the alert can be answered but names nobody.
    result.name = name ? *name : (avatar ? *avatar : QStringLiteral("Incoming call"));
    result.detail = detail;
    if (result.unreadable)
        result.alert = alert;
    return result;
}

void BannerParser::describeControls(const AXElement& element, int depth, QStringList& into) const
{
    if (depth >= 8)
        return;
    const auto role = axText(m_ax, element, kRole);
    if (role == QLatin1String("AXButton") || role == QLatin1String("AXPopUpButton") || role == QLatin1String("AXMenuButton")) {
        QString lbl = label(element).value_or(QStringLiteral("?"));
        // An unknown label may be a caller's name, so only its length is written: "Anna" becomes
        // "4ch".
        if (!kKnownControlLabels.contains(lbl.toLower()))
            lbl = QString::number(lbl.size()) + QStringLiteral("ch");
        QStringList names;
        for (const QString& name : axActionNames(m_ax, element)) {
            const QString line = firstLine(name);
            // Plain actions such as AXPress are kept; a custom one is kept only when its label is
            // a known one.
            if (!line.startsWith(QLatin1String("Name:")) || kKnownControlLabels.contains(line.mid(5).toLower()))
                names << line;
        }
        into << *role + QStringLiteral("[") + lbl + QStringLiteral("] ") + listText(names);
    }
    for (const AXElement& child : axChildren(m_ax, element))
        describeControls(child, depth + 1, into);
}

void BannerParser::traceCallAlertControls(const AXElement& alert)
{
    QStringList entries;
    describeControls(alert, 0, entries);
    QStringList own;
    for (const QString& name : axActionNames(m_ax, alert))
        own << firstLine(name);
    const QString text = entries.join(QStringLiteral("; ")) + QStringLiteral(" | banner ") + listText(own);
    // The same set of controls is traced once, however often the alert is read.
    if (m_tracedControls.contains(text))
        return;
    m_tracedControls.insert(text);
    Trace::callAlertControls(text);
}

// Tests an element before its children and returns the first match in tree order. The starting
// element itself can match, and levels 0 to 6 are searched.
std::optional<AXElement> BannerParser::firstDescendant(const AXElement& element, int depth,
                                                       const std::function<bool(const AXElement&)>& test) const
{
    if (depth > 6)
        return std::nullopt;
    if (test(element))
        return element;
    for (const AXElement& child : axChildren(m_ax, element))
        if (auto found = firstDescendant(child, depth + 1, test))
            return found;
    return std::nullopt;
}

std::optional<QString> missedCallName(const Banner& banner, const CallAppTest& isCallApp)
{
    if (!isCallApp(banner.appName))
        return std::nullopt;
    QStringList parts;
    // Splits at the same separator with which readBanner joins subtitle and body.
    for (const QString& p : banner.body.split(kDot))
        if (const QString t = p.trimmed(); !t.isEmpty())
            parts << t;
    const auto missed = [](const QString& s) { return s.contains(QLatin1String("missed"), Qt::CaseInsensitive); };
    // Title "Missed call" with the body "Anna · mobile" gives "Anna": the first part that does not
    // itself speak of a missed call.
    if (missed(banner.title)) {
        for (const QString& p : parts)
            if (!missed(p))
                return p;
        return QStringLiteral("Unknown caller");
    }
    // Here the roles are swapped: title "Anna" with the body "Missed call" gives "Anna". If
    // neither speaks of a missed call, nothing is returned.
    if (std::any_of(parts.cbegin(), parts.cend(), missed))
        return banner.title;
    return std::nullopt;
}

} // namespace vesk
