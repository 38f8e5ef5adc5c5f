// The keychain: the in-memory one the tests use, the secret service's once
// against a keyring of its own (run by CTest under dbus-run-session), and a
// session without a secret service, which finds nothing and goes on.
#include "platform/Keychain.h"

#include "support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>

namespace KeychainTest {

namespace {

const QString Service = QStringLiteral("Zanvora Flickr Authentication");

// Takes one item through its whole life, writing through one keychain and reading through the
// other, which may be the same object. The account must be absent at the start, and both items are
// removed by the end, so the store is left as it was found.
void expectAddReplaceFindRemove(platform::Keychain& writer, platform::Keychain& reader)
{
    const QString account = QStringLiteral("12345@N00");
    EXPECT_FALSE(reader.findGenericPassword(Service, account));
    EXPECT_TRUE(writer.addGenericPassword(Service, account, QStringLiteral("token:secret é")));
    EXPECT_EQ(reader.findGenericPassword(Service, account), QStringLiteral("token:secret é"));
    // Adding under a service and account already in use replaces the password and still reports
    // success. No second item may arise, or the single removal below would leave one behind.
    EXPECT_TRUE(writer.addGenericPassword(Service, account, QStringLiteral("newer")));
    EXPECT_EQ(reader.findGenericPassword(Service, account), QStringLiteral("newer"));
    // Service and account both name the item.
    EXPECT_FALSE(reader.findGenericPassword(Service, QStringLiteral("other@N00")));
    EXPECT_FALSE(reader.findGenericPassword(QStringLiteral("Zanvora Picasa Web Albums Login"), account));
    // A null QString still makes an item: the find has to return a value equal to QString(), which
    // differs from the empty result for a missing item.
    EXPECT_TRUE(writer.addGenericPassword(Service, QStringLiteral("other@N00"), QString()));
    EXPECT_EQ(reader.findGenericPassword(Service, QStringLiteral("other@N00")), QString());
    // Removal goes through the other keychain and takes only the named account; the item of
    // other@N00 must still be there afterwards.
    EXPECT_TRUE(reader.removeGenericPassword(Service, account));
    EXPECT_FALSE(writer.findGenericPassword(Service, account));
    EXPECT_EQ(writer.findGenericPassword(Service, QStringLiteral("other@N00")), QString());
    // Removing what is no longer there reports false.
    EXPECT_FALSE(reader.removeGenericPassword(Service, account));
    EXPECT_TRUE(reader.removeGenericPassword(Service, QStringLiteral("other@N00")));
}

TEST(Keychain, InMemoryKeychainAddsReplacesFindsAndRemoves)
{
    const auto keychain = platform::Keychain::makeInMemoryKeychain();
    expectAddReplaceFindRemove(*keychain, *keychain);
}

TEST(Keychain, TheInstalledKeychainIsTheDefault)
{
    const auto keychain = platform::Keychain::makeInMemoryKeychain();
    platform::Keychain::setDefaultKeychain(keychain);
    EXPECT_EQ(&platform::Keychain::defaultKeychain(), keychain.get());
    // Null takes the installed keychain out again, so later tests do not meet it. The local
    // pointer keeps the old object alive, so its address cannot be reused and the comparison below
    // stays meaningful.
    platform::Keychain::setDefaultKeychain(nullptr);
    EXPECT_NE(&platform::Keychain::defaultKeychain(), keychain.get());
}

// Run by the CTest test KeychainSecretService.RoundTrip on a bus of its own.
TEST(KeychainSecretService, OneKeychainStoresWhatAnotherFinds)
{
    if (qEnvironmentVariable("ZV_TEST_SECRET_SERVICE") != QLatin1String("1"))
        GTEST_SKIP() << "needs the keyring session of tests/support/run-with-keyring.sh";
    // Two separate objects, so that what the reader finds must have come through the service and
    // not from the writer's own memory.
    const auto writer = platform::Keychain::makeSecretServiceKeychain();
    const auto reader = platform::Keychain::makeSecretServiceKeychain();
    expectAddReplaceFindRemove(*writer, *reader);
}

// Sets or unsets an environment variable for one scope and puts the former state back at its end.
// The environment belongs to the whole process, so other threads see the change too.
class EnvironmentVariable {
public:
    // The initializers save the old state before the body changes it. A null value unsets the
    // variable, while an empty but non-null one sets it to an empty string.
    EnvironmentVariable(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            ::unsetenv(name);
        else
            ::setenv(name, value.constData(), 1);
    }
    ~EnvironmentVariable()
    {
        // Whether the variable existed is kept apart from its value, so one that was unset is
        // unset again and not left behind empty.
        if (m_had)
            ::setenv(m_name, m_old.constData(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Not copied, so the string must outlive the object; the callers pass literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(Keychain, WithoutASecretServiceNothingIsFoundOrStoredAndOneLineIsLogged)
{
    if (qEnvironmentVariable("ZV_TEST_SECRET_SERVICE") == QLatin1String("1"))
        GTEST_SKIP() << "a secret service runs";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Capturing starts before the keychain is made, so a message logged while making it would be
    // counted too.
    zvtest::StandardErrorCapture log;
    {
        const auto keychain = platform::Keychain::makeSecretServiceKeychain();
        {
            // No bus at all: nothing is tried.
            const EnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
            // On many Linux systems the session bus has its socket in this folder. An empty folder
            // keeps a client that falls back on it from reaching the real session.
            const EnvironmentVariable folder("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
            EXPECT_FALSE(keychain->addGenericPassword(Service, QStringLiteral("a"), QStringLiteral("p")));
            EXPECT_FALSE(keychain->findGenericPassword(Service, QStringLiteral("a")));
        }
        {
            // A bus address where no bus answers.
            const EnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS",
                                          ("unix:path=" + runtime.path() + QStringLiteral("/no-bus")).toLocal8Bit());
            // The same keychain object goes on from the block above, now with an address that is
            // set but leads nowhere.
            EXPECT_FALSE(keychain->findGenericPassword(Service, QStringLiteral("a")));
            EXPECT_FALSE(keychain->removeGenericPassword(Service, QStringLiteral("a")));
        }
    }
    // Four calls failed, two in each block, yet the message may appear only once.
    EXPECT_EQ(log.text().count("No secret service answers"), 1) << log.text().toStdString();
}

} // namespace

}  // namespace KeychainTest
