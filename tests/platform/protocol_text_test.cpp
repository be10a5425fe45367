// The run protocol's texts: a value is put in as it is, whatever it holds.
#include "platform/protocol_text.h"

#include <gtest/gtest.h>

TEST(ProtocolText, ValuesThatHoldNumbersStayAsTheyAre) {
  // The arguments contain "%2" and "%1" themselves. They must come out literally, which means each
  // placeholder of the template is filled only once and inserted values are never scanned again.
  EXPECT_EQ(protocolText(u"Die Datei %1 konnte nicht nach %2 kopiert werden.", QStringLiteral("/in/a%2%1.zip"),
                         QStringLiteral("/out/%1/")),
            QStringLiteral("Die Datei /in/a%2%1.zip konnte nicht nach /out/%1/ kopiert werden."));
  EXPECT_EQ(protocolText(u"Das Verzeichnis %1Import/ konnte nicht gelöscht werden (%2).", QStringLiteral("/in/%2"),
                         QStringLiteral("Keine Berechtigung")),
            QStringLiteral("Das Verzeichnis /in/%2Import/ konnte nicht gelöscht werden (Keine Berechtigung)."));
  // With no arguments, the template is returned as it is.
  EXPECT_EQ(protocolText(u"Der Lauf konnte nicht vermerkt werden."), QStringLiteral("Der Lauf konnte nicht vermerkt werden."));
}
