// The catalogue-text fuzz target's work per input grows with the input.
#include "catalogue_queries.h"
#include "settings/config_data_module.h"

#include <gtest/gtest.h>
#include <utility>

namespace r52 {
namespace {

// The catalogue, counting the section names the queries have copied out.
struct CountingCatalogue {
    // Held by reference, so the wrapped catalogue must outlive this wrapper.
    const TConfigDataModule& c;
    // Mutable so that the const SectionNames can still add to it; it holds the total size of all
    // lists returned so far.
    mutable qsizetype namesCopied = 0;

    // Returns the same list as the wrapped catalogue and adds its size to namesCopied.
    QStringList SectionNames() const {
        const QStringList names = c.SectionNames();
        namesCopied += names.size();
        return names;
    }
// Passes each other query straight through with its arguments forwarded, so QueryAll sees the
// catalogue's interface and only SectionNames is counted.
#define R52_FORWARD(name)                                                                          \
    template <typename... A> auto name(A&&... a) const {                                           \
        return c.name(std::forward<A>(a)...);                                                      \
    }
    R52_FORWARD(PanelList)
    R52_FORWARD(FrequencyLow)
    R52_FORWARD(FrequencyHigh)
    R52_FORWARD(InputCount)
    R52_FORWARD(ProtocolList)
    R52_FORWARD(ProtocolName)
    R52_FORWARD(ProtocolCodeKind)
    R52_FORWARD(ProtocolDigits)
    R52_FORWARD(ProtocolRadix)
    R52_FORWARD(AccountIdLow)
    R52_FORWARD(AccountIdHigh)
    R52_FORWARD(HexSwitchOffered)
    R52_FORWARD(Systems)
    R52_FORWARD(Subgroups)
    R52_FORWARD(Panels)
    R52_FORWARD(EventRepetitions)
    R52_FORWARD(TestRepetitions)
    R52_FORWARD(CodeRepetitions)
    R52_FORWARD(DefaultEventCode)
    R52_FORWARD(DefaultRestoreCode)
    R52_FORWARD(SectionsEqual)
#undef R52_FORWARD
};

TEST(CatalogueFuzzWork, SectionsAreListedOncePerInputNotOncePerSection) {
    QString text;
    constexpr int Sections = 2000;
    for (int i = 0; i < Sections; ++i)
        text += QStringLiteral("[s%1]\nk=%1\n").arg(i);
    TConfigDataModule catalogue;
    catalogue.LoadText(text);
    const CountingCatalogue counting{catalogue};
    fuzz::QueryAll(counting);
    // The bound allows two full listings per input; listing once per section would copy 2000 ×
    // 2000 = 4,000,000 names.
    EXPECT_LE(counting.namesCopied, 2 * Sections);
}

} // namespace
} // namespace r52
