// SPDX-FileCopyrightText: 2026 The Sealmill developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Which key the built-in signer takes, and what it says when it takes none.
#include "core/platform/systemencoding.h"
#include "core/signing/builtin/gpgkeyring.h"
#include "core/signing/builtin/signingkey.h"
#include "fakegpg.h"
#include "gnupghome.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <QtTest>
#include <cstdio>

using namespace sealmill;
using namespace Qt::StringLiterals;

namespace {

// What `call` writes on descriptor 2, through any stream or none.
template <typename Call>
QByteArray writtenToStderr(const Call& call) {
    QTemporaryFile file;
    if (!file.open()) {
        return "<no file>";
    }
    (void)std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    call();
    (void)std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

// A key, its subkeys and where their secrets are, as gpg lists them.
const QByteArray kListing =
    "sec:u:255:22:A:100:::u:::scSC:::+:\nfpr:::::::::1111111111111111111111111111111111111111:\n"
    "uid:u::::1::X::Ann <a@b>::\n"
    "ssb:u:255:18:B:300::::::e:::+:\nfpr:::::::::2222222222222222222222222222222222222222:\n"
    "ssb:u:255:22:C:200::::::s:::D2760001:\nfpr:::::::::3333333333333333333333333333333333333333:\n"
    "ssb:e:255:22:D:250::::::s:::+:\nfpr:::::::::4444444444444444444444444444444444444444:\n"
    "ssb:u:255:22:E:260::::::s:::#:\nfpr:::::::::5555555555555555555555555555555555555555:\n";

}  // namespace

class TestKeyChoice : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<GnupgHome> home_;

private Q_SLOTS:
    void initTestCase() {
        if (GnupgHome::gpgProgram().isEmpty()) {
            QSKIP("gpg is needed (./dev installs it)");
        }
        home_ = std::make_unique<GnupgHome>(0, true);
        QVERIFY2(home_->isReady(), qPrintable(home_->error()));
    }

    // A key id or fingerprint with "!" names the very part to sign with.
    void exactKeyIds_data() {
        QTest::addColumn<QString>("keyId");
        QTest::addColumn<QString>("exact");
        QTest::newRow("fingerprint") << u"1111111111111111111111111111111111111111!"_s
                                     << u"1111111111111111111111111111111111111111"_s;
        QTest::newRow("long key id, 0x, small letters")
            << u"0xabcdef0123456789!"_s << u"ABCDEF0123456789"_s;
        QTest::newRow("short key id") << u"ABCDEF01!"_s << u"ABCDEF01"_s;
        QTest::newRow("no !") << u"ABCDEF0123456789"_s << QString();
        QTest::newRow("user id with !") << u"Ann!"_s << QString();
        QTest::newRow("12 digits") << u"ABCDEF012345!"_s << QString();
    }
    void exactKeyIds() {
        QFETCH(QString, keyId);
        QTEST(exactKeyId(keyId), "exact");
    }

    void namedPartSigns_data() {
        QTest::addColumn<QString>("exact");
        QTest::addColumn<int>("part");  // -1: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("primary") << u"1111111111111111111111111111111111111111"_s << 0 << QString();
        QTest::newRow("encryption subkey by key id")
            << u"2222222222222222"_s << -1
            << u"2222222222222222! names a key of Ann <a@b> that cannot sign: it is not a signing "
               "key, or it is expired or revoked; give another one, or the key without \"!\""_s;
        QTest::newRow("subkey on a card")
            << u"3333333333333333333333333333333333333333"_s << -1
            << u"The secret signing key of Ann <a@b> is on a smartcard, which the built-in signer "
               "cannot use; sign through a signer program (pgpgpg) instead"_s;
        QTest::newRow("expired subkey")
            << u"4444444444444444"_s << -1
            << u"4444444444444444! names a key of Ann <a@b> that cannot sign: it is not a signing "
               "key, or it is expired or revoked; give another one, or the key without \"!\""_s;
        QTest::newRow("subkey without its secret")
            << u"5555555555555555"_s << -1
            << u"Ann <a@b> cannot sign here: the secret part of its signing key is not on this "
               "computer"_s;
        QTest::newRow("no such part")
            << u"66666666"_s << -1 << u"Ann <a@b> has no key or subkey 66666666"_s;
    }
    void namedPartSigns() {
        QFETCH(QString, exact);
        QFETCH(int, part);
        const QList<ListedKey> keys = parseSecretKeyListing(kListing);
        QCOMPARE(keys.size(), 1);
        const auto chosen = namedSigningPart(keys.first().parts, exact, keys.first().name());
        QCOMPARE(chosen.index() == 0 ? std::get<qsizetype>(chosen) : -1, qsizetype{part});
        QTEST(chosen.index() == 1 ? std::get<KeyFailure>(chosen).message : QString(), "message");
    }

    // Through gpg and RNP: the part named with "!" signs, even where gpg's
    // own choice would be another.
    void signsWithTheNamedPart_data() {
        QTest::addColumn<bool>("primary");  // else the subkey is named
        QTest::addColumn<bool>("keyIdOnly");
        QTest::newRow("primary by fingerprint") << true << false;
        QTest::newRow("primary by key id") << true << true;
        QTest::newRow("subkey by fingerprint") << false << false;
    }
    void signsWithTheNamedPart() {
        QFETCH(bool, primary);
        QFETCH(bool, keyIdOnly);
        const QString fingerprint = primary ? home_->fingerprint() : home_->signingFingerprint();
        QVERIFY(home_->fingerprint() != home_->signingFingerprint());
        auto loaded = loadSigningKey(
            KeyringKey{(keyIdOnly ? u"0x"_s + fingerprint.right(16) : fingerprint) + u'!', {}},
            SecretBytes(GnupgHome::passPhrase().toUtf8()));
        QVERIFY(std::holds_alternative<std::unique_ptr<SigningKey>>(loaded));
        QCOMPARE(std::get<std::unique_ptr<SigningKey>>(loaded)->fingerprint(), fingerprint);
    }

    // Refused with what is wrong with the file, and nothing of RNP's own log
    // on standard error; what RNP said goes with the details.
    void keyFileRefusals_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");      // the file's, the bytes written and zeros after
        QTest::addColumn<QString>("message");  // %1: the file
        QTest::addColumn<QString>("detail");   // the first line of the details
        QTest::newRow("too large")
            << QByteArray() << qint64{16} * 1024 * 1024 + 1
            << u"Key file %1 is too large: a file of exported secret keys may hold 16 MiB at most"_s
            << QString();
        const QByteArray unknownHeader = "-----BEGIN PGP PRIVATE KEY BLOCK-----\nFoo: bar\n\nno\n";
        QTest::newRow("unknown armour header")
            << unknownHeader << qint64{unknownHeader.size()} << u"%1 holds no OpenPGP secret key"_s
            << u"unknown header 'Foo: bar'"_s;
    }
    void keyFileRefusals() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, detail);
        QFile file(dir_.filePath(u"key.asc"_s));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        QFETCH(qint64, size);
        QVERIFY(file.resize(size));
        file.close();
        std::variant<std::unique_ptr<SigningKey>, KeyFailure> loaded;
        const QByteArray written = writtenToStderr([&loaded, &file] {
            loaded = loadSigningKey(KeyFile{file.fileName()}, SecretBytes("pass"_ba));
        });
        QCOMPARE(written, QByteArray());
        QVERIFY(std::holds_alternative<KeyFailure>(loaded));
        QFETCH(QString, message);
        QCOMPARE(std::get<KeyFailure>(loaded).message, message.arg(file.fileName()));
        QCOMPARE(std::get<KeyFailure>(loaded).details.section(u'\n', 0, 0), detail);
    }

    // A key file's name is taken as its bytes, UTF-8 or not.
    void keyFileNameOfAnyBytes() {
        const QByteArray path = QFile::encodeName(dir_.path()) + "/k\xe9y.gpg";
        const QByteArray key = home_->exportedSecretKey(home_->fingerprint(), false);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0 && ::write(fd, key.constData(), key.size()) == key.size());
        ::close(fd);
        auto loaded = loadSigningKey(KeyFile{decodeLocal(path)},
                                     SecretBytes(GnupgHome::passPhrase().toUtf8()));
        ::unlink(path.constData());
        QVERIFY(std::holds_alternative<std::unique_ptr<SigningKey>>(loaded));
    }

    // With neither GNUPGHOME nor HOME, gpg looks in the account's home
    // folder, and so does the message.
    void keyringWithoutHome() {
        const FakeGpg gpg("exit 0");
        const QByteArray home = qgetenv("HOME");
        const QByteArray gnupgHome = qgetenv("GNUPGHOME");
        qunsetenv("HOME");
        qunsetenv("GNUPGHOME");
        auto loaded = loadSigningKey(KeyringKey{u"Ann"_s, {}}, SecretBytes("pass"_ba));
        qputenv("HOME", home);
        qputenv("GNUPGHOME", gnupgHome);
        const passwd* account = ::getpwuid(::getuid());
        QVERIFY(account != nullptr && std::holds_alternative<KeyFailure>(loaded));
        QCOMPARE(std::get<KeyFailure>(loaded).message,
                 u"No secret key matches \"Ann\" in the GnuPG keyring %1/.gnupg"_s.arg(
                     QString::fromLocal8Bit(account->pw_dir)));
    }
};

QTEST_GUILESS_MAIN(TestKeyChoice)
#include "tst_keychoice.moc"
