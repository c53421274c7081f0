#pragma once

#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocLocator.h"
#include "varnholt/platform/object/QORRef.h"

#include <optional>
#include <vector>

/// Finds the stored document behind a pointed identifier by trying the document locators in the user's order.
/// The order is the attribute "DocLocators" of the repository "SymbolicLinks" as it was when the manager was made.
class QORDocLocatorManager {
public:
    static QORDocLocatorManager* GetDocLocatorManager();
    static void DeleteDocLocatorManager();

    /// The built-in order: entries of the form "name:flag;".
    static const char* GetDefaultLocator();
    /// The user's entries, then the built-in ones that they leave out. The result is written back, uncommitted.
    static QORString ReadSetting();

    /// S_OK or E_FAIL. A locator that succeeds without a descriptor can end the search, so test the descriptor too.
    [[nodiscard]] HRESULT Retrieve(QORIDocId* pointed, QORIDocDescriptor** descriptor, QORIDocId* pointing = nullptr);

    /// Appends the locators that a settings editor offers, and whether each is active.
    [[nodiscard]] HRESULT GetResolutionLocators(QORListValQORBaseUnknown_var& locators, QORRawCollint& active);
    /// For a position, from 1, in that list.
    int IsConfigurable(int position) const;

    /// Write a new order into the setting: `order` holds positions in the main list (ChangeLocators) or in the editor's
    /// list (SetUserSettingsValue). E_INVALIDARG when the two lists do not describe every locator.
    [[nodiscard]] HRESULT ChangeLocators(const QORRawCollint& order, const QORRawCollint& active);
    [[nodiscard]] HRESULT SetUserSettingsValue(const QORRawCollint& order, const QORRawCollint& active);

    [[nodiscard]] HRESULT CommitModification();
    [[nodiscard]] HRESULT CancelModification();
    /// Goes back to the administrator's order and search folders. S_FALSE when the order is then what it was.
    [[nodiscard]] HRESULT ResetUserSettingsValue();

private:
    friend class QORTyxServicesForNORBI;

    struct Entry {
        QORIDocLocator_var locator;
        int active = 0;
    };

    struct LocatorList {
        std::vector<Entry> entries;
        std::vector<QORUnicodeString> environments;  ///< The names of those whose locators were added.

        bool HasEnvironment(QORIDocEnvironment& environment) const;
        int Add(QORIDocEnvironment& environment, const QORString& order);
        void SortLocatorList(const QORString& order);
        std::optional<QORString> FormatOrder(const QORRawCollint& order, const QORRawCollint& active) const;
    };

    QORDocLocatorManager();

    int AddLocatorsForEnv(QORIDocEnvironment* environment);
    int AddLocatorsFor(QORIDocEnvironment* pointedEnvironment);
    LocatorList MakeResolutionList();
    std::vector<QORIDocLocator_var> ActiveLocators() const;

    std::optional<LocatorList> m_locators;
    std::optional<LocatorList> m_resolutionLocators;
    QORString m_setting;
};

/// Whether the setting has the named locator switched on; E_FAIL when it does not mention it.
[[nodiscard]] HRESULT QORIsDocLocatorActive(const QORUnicodeString& name, unsigned char& active);
