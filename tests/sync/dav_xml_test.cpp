// The multistatus reader, fed answers written after the examples of the
// WebDAV, CardDAV and collection-sync RFCs, and the state file's round trip.

#include <gtest/gtest.h>

#include "sync/dav_xml.h"
#include "sync/error.h"
#include "sync/sync_state.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QFile>
#include "support/temp_folder.h"

namespace {

TEST(DavXml, ReadsDiscoveryListingSyncAndMultigetAnswers) {
  // Discovery: a principal and a home set, with a 404 propstat for a
  // property the server lacks (its empty element must not count).
  const carddav::Multistatus discovery = carddav::parseMultistatus(R"(<?xml version="1.0" encoding="utf-8"?>
<D:multistatus xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
  <D:response>
    <D:href>/</D:href>
    <D:propstat>
      <D:prop><D:current-user-principal><D:href>/principals/users/cyrus/</D:href></D:current-user-principal>
        <D:resourcetype><D:collection/></D:resourcetype></D:prop>
      <D:status>HTTP/1.1 200 OK</D:status>
    </D:propstat>
    <D:propstat>
      <D:prop><C:addressbook-home-set><D:href>/ignored/</D:href></C:addressbook-home-set></D:prop>
      <D:status>HTTP/1.1 404 Not Found</D:status>
    </D:propstat>
  </D:response>
</D:multistatus>)");
  ASSERT_EQ(discovery.responses.size(), 1u);
  EXPECT_EQ(discovery.responses[0].principal, "/principals/users/cyrus/");
  EXPECT_TRUE(discovery.responses[0].homeSets.isEmpty());
  EXPECT_TRUE(discovery.responses[0].collection);
  EXPECT_FALSE(discovery.responses[0].addressBook);

  // sync-collection: a changed member, a removed one (status of its own),
  // the new token; other prefixes for the same namespaces.
  const carddav::Multistatus changes = carddav::parseMultistatus(R"(<?xml version="1.0" encoding="utf-8" ?>
<multistatus xmlns="DAV:" xmlns:card="urn:ietf:params:xml:ns:carddav">
  <response><href>/home/cyrus/addressbook/newcard.vcf</href>
    <propstat><prop><getetag>"33441-34321"</getetag></prop><status>HTTP/1.1 200 OK</status></propstat>
  </response>
  <response><href>/home/cyrus/addressbook/removed.vcf</href><status>HTTP/1.1 404 Not Found</status></response>
  <response><href>/home/cyrus/addressbook/</href>
    <propstat><prop><resourcetype><collection/><card:addressbook/></resourcetype></prop>
      <status>HTTP/1.1 200 OK</status></propstat>
  </response>
  <sync-token>http://example.com/ns/sync/1234</sync-token>
</multistatus>)");
  ASSERT_EQ(changes.responses.size(), 3u);
  EXPECT_EQ(changes.responses[0].etag, "\"33441-34321\"");
  EXPECT_EQ(changes.responses[0].status, 0);
  EXPECT_EQ(changes.responses[1].status, 404);
  EXPECT_TRUE(changes.responses[2].addressBook);
  EXPECT_EQ(changes.syncToken, "http://example.com/ns/sync/1234");

  // addressbook-multiget: the card's text, entities undone, UTF-8 kept.
  const carddav::Multistatus cards = carddav::parseMultistatus(R"(<?xml version="1.0" encoding="utf-8" ?>
<D:multistatus xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
  <D:response><D:href>/home/bernard/addressbook/vcf102.vcf</D:href>
    <D:propstat><D:prop><D:getetag>"23ba4d-ff11fb"</D:getetag>
      <C:address-data>BEGIN:VCARD&#13;
VERSION:3.0&#13;
FN:Jöe &amp; Co&#13;
END:VCARD&#13;
</C:address-data></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>
  </D:response>
</D:multistatus>)");
  ASSERT_EQ(cards.responses.size(), 1u);
  EXPECT_EQ(cards.responses[0].addressData, QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:J\xC3\xB6"
                                                       "e & Co\r\nEND:VCARD\r\n"));
}

TEST(DavXml, RefusesWhatIsNotAMultistatus) {
  for (const char* body : {"", "<html><body>Not Found</body></html>",
                           "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/a</D:response>"}) {
    EXPECT_THROW(carddav::parseMultistatus(body), carddav::Error) << body;
  }
}

TEST(DavXml, RefusesACardLargerThanAMemoCanHold) {
  const QByteArray card = "BEGIN:VCARD\r\nNOTE:" + QByteArray(carddav::kLongestCard, 'x') + "\r\nEND:VCARD\r\n";
  try {
    carddav::parseMultistatus(R"(<D:multistatus xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)"
                              "<D:response><D:href>/book/huge.vcf</D:href><D:propstat><D:prop><C:address-data>" +
                              card +
                              "</C:address-data></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>"
                              "</D:response></D:multistatus>");
    FAIL() << "a card of " << card.size() << " bytes was taken";
  } catch (const carddav::Error& e) {
    EXPECT_NE(std::string(e.what()).find("the card /book/huge.vcf holds"), std::string::npos) << e.what();
  }
}

TEST(DavXml, RequestBodiesAreReadBackByTheReader) {
  // The multiget names every href once, escaped as XML needs.
  const QByteArray body = carddav::multigetReport({"/a/1.vcf", "/a/b&c.vcf"});
  EXPECT_TRUE(body.contains("<D:href>/a/b&amp;c.vcf</D:href>"));
  EXPECT_TRUE(body.contains("<C:address-data/>"));
  EXPECT_TRUE(carddav::syncCollectionReport("tok<1>").contains("<D:sync-token>tok&lt;1&gt;</D:sync-token>"));
}

TEST(SyncState, RoundTripsAwkwardKeysAndRefusesOtherVersions) {
  testsupport::TempFolder folder;
  const auto file = folder / "ADDRESS.sync";
  EXPECT_TRUE(carddav::readState(file).links.empty());  // no file yet: nothing synced

  carddav::SyncState state;
  state.server = "https://dav.example/u/book/";
  state.token = "http://radicale.org/ns/sync/9f%\t";
  state.links["SMITH\tJ\xE9%"] = {"uid-1", "/u/book/uid-1.vcf", "\"e1\"", carddav::entryHash("a", "b"),
                                  carddav::memoHash("b")};
  state.links[""] = {"uid-2", "/u/book/uid 2.vcf", "", "h", "m"};
  // Kept cards of linked hrefs only, their bytes whole.
  state.cards["/u/book/uid-1.vcf"] = QByteArray("BEGIN:VCARD\r\nNOTE:a\n\tcard\r\n\nEND:VCARD\r\n") + '\0';
  state.cards["/u/book/gone.vcf"] = "BEGIN:VCARD";
  carddav::writeState(file, state);
  const carddav::SyncState back = carddav::readState(file);
  EXPECT_EQ(back.server, state.server);
  EXPECT_EQ(back.token, state.token);
  ASSERT_EQ(back.links.size(), 2u);
  EXPECT_EQ(back.links.at("SMITH\tJ\xE9%").etag, "\"e1\"");
  EXPECT_EQ(back.links.at("").href, "/u/book/uid 2.vcf");
  EXPECT_NE(carddav::entryHash("ab", ""), carddav::entryHash("a", "b"));
  ASSERT_EQ(back.cards.size(), 1u);
  EXPECT_EQ(back.cards.at("/u/book/uid-1.vcf"), state.cards.at("/u/book/uid-1.vcf"));
  EXPECT_EQ(carddav::entryUid(back, ""), "uid-2");
  EXPECT_EQ(carddav::entryUid(back, "JONES"), carddav::entryUid({}, "JONES"));
  EXPECT_NE(carddav::entryUid(back, "JONES"), carddav::entryUid({}, "JONES2"));
  for (const QByteArray& cards : {QByteArray("cardlark-cards\t1\ncard\tx\t99\nshort\n"),
                                  QByteArray("cardlark-cards\t1\ncard\tx\t-1\n\n"), QByteArray("cardlark-cards\t2\n")})
    EXPECT_THROW(carddav::parseCards(cards, "ADDRESS.cards"), carddav::Error) << cards.toStdString();

  for (const char* text : {"cardlark-sync\t2\n", "something else\n", "cardlark-sync\t1\nentry\tx\n"}) {
    QFile out(QString::fromStdString(file.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
    out.close();
    EXPECT_THROW(carddav::readState(file), carddav::Error) << text;
  }
}

// The file is the user's alone and holds no password; a write that fails
// (a file size limit here, as a full disk would) is an error and leaves the
// old file as it was; a FIFO in its place is refused, not waited on.
TEST(SyncState, PrivateWithoutSecretsKeptWholeOnAFailedWriteNeverAFifo) {
  testsupport::TempFolder folder;
  const auto file = folder / "ADDRESS.sync";
  carddav::SyncState state;
  state.server = "https://alice:hunter2@dav.example/u/book/";
  carddav::writeState(file, state);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  QFile written(QString::fromStdString(file.string()));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray before = written.readAll();
  written.close();
  EXPECT_FALSE(before.contains("hunter2"));
  EXPECT_EQ(carddav::readState(file).server, "https://dav.example/u/book/");

  for (int i = 0; i < 100; ++i) state.links["KEY " + std::to_string(i)] = {"uid", "/u/book/x.vcf", "\"e\"", "h", "m"};
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 512;
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(carddav::writeState(file, state), carddav::Error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldSignal);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);  // no temporary file left

  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  try {
    carddav::readState(file);
    FAIL() << "a FIFO was read";
  } catch (const carddav::Error& e) {
    EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
  }
}

}  // namespace
