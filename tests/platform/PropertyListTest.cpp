/*
 * Feeds XML property lists to the parser. One well-formed document covers the value types along
 * with layout another writer may choose, such as wrapped base64 and an exponent in a real; a table
 * of broken documents must each give an error.
 */
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

using namespace quavelin;

TEST(PropertyList, parsesWhatAnotherWriterProduces)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>flag</key>
	<false/>
	<key>blob</key>
	<data>
	AAEC
	/w==
	</data>
	<key>when</key>
	<date>2001-01-01T00:00:00Z</date>
	<key>list</key>
	<array><integer>-3</integer><real>1e3</real><string/></array>
	<key>empty</key>
	<dict/>
</dict>
</plist>)";
    auto parsed = PropertyList::parse(xml);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message.toStdString();
    const QVariantMap m = parsed->toMap();
    EXPECT_EQ(PropertyList::typeOf(m.value("flag")), PropertyList::Type::boolean);
    // The base64 is split over two lines: AAEC gives 00 01 02 and /w== gives ff. The explicit
    // length is needed because the data starts with a zero byte.
    EXPECT_EQ(m.value("blob").toByteArray(), QByteArray("\x00\x01\x02\xff", 4));
    EXPECT_EQ(m.value("when").toDateTime().toSecsSinceEpoch(), 978307200);
    const QVariantList list = m.value("list").toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toLongLong(), -3);
    EXPECT_EQ(list[1].toDouble(), 1000.0);
    EXPECT_EQ(list[2].toString(), QString());
    EXPECT_EQ(PropertyList::typeOf(m.value("empty")), PropertyList::Type::dictionary);
}

TEST(PropertyList, rejectsMalformedInput)
{
    // Besides bad XML and bad values, this covers a key without a value, a value without a key,
    // two root values and a document cut off early.
    const char* bad[] = {
        "",
        "not xml",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><integer>1</integer></dict></plist>",
        "<plist><integer>x</integer></plist>",
        "<plist><data>@@@</data></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><unknown/></plist>",
        "<plist><true/><false/></plist>",
        "<plist><dict><key>a</key><true/>",
    };
    for (const char* b : bad) {
        // Names the failing entry in the test output.
        SCOPED_TRACE(b);
        EXPECT_FALSE(PropertyList::parse(QByteArray(b)).has_value());
    }
}
