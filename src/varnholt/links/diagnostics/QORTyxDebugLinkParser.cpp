/*
 * Turns the option string into a QORTYXLinkTracking. Parse takes one token after another, and
 * DecodeCurrentItem looks each option word up in kOptions, whose row says which item to activate
 * and which setter takes the argument that follows. The settings gather in m_tracking and reach
 * the caller only once the whole string has been read, so a syntax error changes nothing outside
 * the parser. Launch then empties the trace files, while PrintHelp reports a syntax error.
 */
#include "varnholt/links/diagnostics/QORTyxDebugLinkParser.h"

#include "varnholt/base/diagnostics/LinkTraces.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

using Tracking = QORTYXLinkTracking;
using Item = Tracking::TrackingItem;

// A non-null setNumber or setText makes the decoder consume the next token as the argument; a row
// sets at most one of them. A row without an item, such as -tag, activates nothing by itself.
struct Option {
    std::string_view word;
    std::optional<Item> item;
    void (Tracking::*setNumber)(int) = nullptr;
    void (Tracking::*setText)(const QORUnicodeString&) = nullptr;
};

constexpr Option kOptions[] = {
    {"Bind", Item::Resolution},
    {"AllBind", Item::Resolution},
    {"Index", Item::Index},
    {"IndexBind", Item::Bind},
    {"Storage", Item::Storage},
    {"Document", Item::Document},
    {"Unload", Item::Unload},
    {"MLK", Item::MLK},
    {"TPOIndex", Item::TPOIndex, &Tracking::SetTPOFilter},
    {"-AddRef", Item::AddRelease, &Tracking::SetTYXUnknowntag},
    {"-tag", {}, &Tracking::SetTagFilter},
    {"-Symb", {}, &Tracking::SetIndexFilter},
    {"-Doc", {}, nullptr, &Tracking::SetDocumentFilter},
    {"-Dir", {}, nullptr, &Tracking::SetFolderName},
    {"-Keep", {}},
};

constexpr const char* kHelp =
    "\n>> Correct options: [Bind] to track link resolution Error"
    "\n>>                  [AllBind] to track all link resolution Error including in session resolution"
    "\n>>                  [Index] to track link table index creation "
    "\n>>                  [IndexBind] to track link table index creation bind and unload"
    "\n>>                  [Storage] to track link table marshalling-unmarshalling "
    "\n>>                  [Document] to track document identification changes "
    "\n>>                  [MLK] to track memry leak in the TYX link code"
    "\n>>                  [-tag] (int) to track a specific document identified by his session tag"
    "\n>>                  [-Doc] (string) to track a specific document identified by his storagename"
    "\n>>                  [-Symb] (int) to track a specific document link table index"
    "\n>>                  [-AddRef] (int) to track a specific QORTyxUnknown addref release operation"
    "\n>>                  [-Dir] (string) to select the output path of the corresponding file"
    "\n>>                  [Unload] to track addref and releasefor link on a specific index"
    "\n>>                  [TPOIndex] (int) to track event on TPO entry";

}  // namespace

QORTyxDebugLinkParser::QORTyxDebugLinkParser(const QORUnicodeString& options)
    : m_options(options)
    , m_rest(options)
{
}

bool QORTyxDebugLinkParser::GetNextItem()
{
    // Overwrites m_item, which holds an option word and then its argument in turn. A null token
    // marks the end of the string.
    m_item = m_rest.GetNextToken();
    return !m_item.IsNull();
}

QORTyxDebugLinkParser::Outcome QORTyxDebugLinkParser::DecodeCurrentItem()
{
    const Option* option = std::ranges::find(kOptions, m_item.View(), &Option::word);
    // No token has been read since the unknown word, so m_item still holds it when PrintHelp
    // quotes it.
    if (option == std::end(kOptions))
        return Outcome::UnknownOption;

    if (option->item)
        m_tracking.Activate(*option->item);
    if (option->word == "AllBind")
        m_tracking.SetErrorFilter(0);
    if (option->word == "-Keep")
        m_clearTraces = false;

    if (option->setText) {
        // The next token is taken as it comes: "-Dir Bind" sets the folder name to Bind and does
        // not activate the Bind option.
        if (!GetNextItem())
            return Outcome::BadArgument;
        (m_tracking.*option->setText)(m_item);
    } else if (option->setNumber) {
        // With "-tag 12" the second token gives 12 for SetTagFilter. A missing token, or one that
        // ToInt cannot convert, gives nullopt and so BadArgument.
        const std::optional<int> number = GetNextItem() ? m_item.ToInt() : std::nullopt;
        if (!number)
            return Outcome::BadArgument;
        (m_tracking.*option->setNumber)(*number);
    }
    return Outcome::Taken;
}

HRESULT QORTyxDebugLinkParser::Parse(QORTYXLinkTracking& tracking)
{
    while (GetNextItem()) {
        if (const Outcome outcome = DecodeCurrentItem(); outcome != Outcome::Taken) {
            PrintHelp(outcome);
            return E_FAIL;
        }
    }
    // A string without tokens also gets here: `tracking` then receives the untouched m_tracking
    // and the result is S_OK.
    tracking = m_tracking;
    Launch(tracking);
    return S_OK;
}

void QORTyxDebugLinkParser::Launch(const QORTYXLinkTracking& tracking) const
{
    const bool told = QORDevelopmentStage();
    std::string text;
    if (told)
        text.append("\n Launching debug link traces\n Debug link traces activated with options :")
            .append(m_options.View())
            .append(" \n");
    // The cast steps through the enumerators by value, so those between First and Last must be
    // consecutive.
    for (Item item = Tracking::First(); item <= Tracking::Last();
         item = static_cast<Item>(static_cast<int>(item) + 1)) {
        if (!tracking.IsTrackingAllowed(item))
            continue;
        if (told && ActiveTrace)
            text.append("\n>> ").append(tracking.GetOutPutDir(item)).append(" file will be generated \n");
        // Does not depend on `told`: the files are emptied outside the development stage too.
        // -Keep works at any position, since the whole string has been read by now.
        if (m_clearTraces)
            tracking.ClearTraces(item);
    }
    if (told)
        logerr('I', "TYX_LINKS_DEBUG") << text;
}

void QORTyxDebugLinkParser::PrintHelp(Outcome outcome) const
{
    if (!QORDevelopmentStage())
        return;
    std::string text = "\n Unable To launch debug link traces\n Syntax Error in options set(export) TYX_LINKS_DEBUG=";
    text += m_options.View();
    if (outcome == Outcome::BadArgument)
        text += "\n>> -tag -Index -Doc -Dir -AddRef options must specify correct argument ";
    else
        text.append("\n>> Unexpected Option : ").append(m_item.View());
    text += kHelp;  // the help ends with its last line, as the other messages do
    varnholt::WriteLog({.kind = varnholt::LogKind::Warning, .tag = "TYX_LINKS_DEBUG", .text = text});
}
