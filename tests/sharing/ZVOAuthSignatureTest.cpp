// OAuth 1.0a signing against published examples; the expected signatures
// were checked with `openssl dgst -sha1 -hmac`.
#include "sharing/ZVOAuthSignature.h"

#include <gtest/gtest.h>

namespace ZVOAuthSignatureTest {

namespace {

// Signing is checked from the bottom up: percent encoding first, then the signature base string
// and the signature built on it, and last the complete argument list that signedArguments returns.
// Fixed inputs have fixed expected results. The last test cannot have them, since its nonce and
// timestamp are not passed in, so it recomputes the signature from the returned arguments.
TEST(ZVOAuthSignature, PercentEncodingKeepsOnlyTheUnreservedCharacters)
{
    // A space becomes %20 and never "+", and the hex digits are upper case. Text beyond ASCII is
    // encoded byte by byte from its UTF-8 form, so é gives two escapes and the snowman three.
    const struct {
        QString text;
        QByteArray encoded;
    } cases[] = {
        {QStringLiteral("AZaz09-._~"), "AZaz09-._~"},
        {QStringLiteral(" !\"#$%&'()*+,/:;<=>?@[\\]^`{|}"),
         "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
        {QStringLiteral("é☃"), "%C3%A9%E2%98%83"},
        {QString(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVOAuth::percentEncode(c.text), c.encoded) << c.text.toStdString();
}

// One request with everything needed to sign it and the two results expected from it.
struct Example {
    const char* name;
    QByteArray httpMethod;
    // Arguments in the query take part in the signature as well; a fragment does not.
    QUrl url;
    ZVOAuth::Arguments arguments;
    QString consumerSecret;
    QString tokenSecret;
    // Kept apart from the signature so that a failure shows whether the normalisation or the HMAC
    // step went wrong.
    QByteArray baseString;
    QString signature;
};

TEST(ZVOAuthSignature, PublishedExamplesGiveTheirBaseStringsAndSignatures)
{
    // In the last example "post" is raised to upper case, scheme and host are lowered, and the
    // default port 80 and the fragment disappear. The two a3 arguments, one from the list and one
    // from the query, are sorted by value, "2 q" before "a". Values end up encoded twice: b5 is
    // "=%3D" once decoded, "%3D%253D" as an argument and "%253D%25253D" in the base string. A null
    // value such as that of c2 still leaves its name and the equals sign.
    const Example examples[] = {
        // The OAuth Core 1.0 example request (Appendix A).
        {"photos", "GET", QUrl(QStringLiteral("http://photos.example.net/photos")),
         {{QStringLiteral("file"), QStringLiteral("vacation.jpg")},
          {QStringLiteral("size"), QStringLiteral("original")},
          {QStringLiteral("oauth_consumer_key"), QStringLiteral("dpf43f3p2l4k3l03")},
          {QStringLiteral("oauth_token"), QStringLiteral("nnpp935s01sl7vtp")},
          {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
          {QStringLiteral("oauth_timestamp"), QStringLiteral("1191242096")},
          {QStringLiteral("oauth_nonce"), QStringLiteral("kllo9940pd9333jh")},
          {QStringLiteral("oauth_version"), QStringLiteral("1.0")}},
         QStringLiteral("kd94hf93k423kf44"), QStringLiteral("pfkkdhi9sl3r4s00"),
         "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpf43f3p2l4k3l03%26"
         "oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096%26"
         "oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3Doriginal",
         QStringLiteral("tR3+Ty81lMeYAr/Fid0kMTYa/WM=")},
        // A widely published status update: spaces, "+", "," and "!" in a value.
        {"reserved characters", "POST", QUrl(QStringLiteral("https://api.twitter.com/1.1/statuses/update.json")),
         {{QStringLiteral("status"), QStringLiteral("Hello Ladies + Gentlemen, a signed OAuth request!")},
          {QStringLiteral("include_entities"), QStringLiteral("true")},
          {QStringLiteral("oauth_consumer_key"), QStringLiteral("xvz1evFS4wEEPTGEFPHBog")},
          {QStringLiteral("oauth_nonce"), QStringLiteral("kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg")},
          {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
          {QStringLiteral("oauth_timestamp"), QStringLiteral("1318622958")},
          {QStringLiteral("oauth_token"), QStringLiteral("379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd")},
          {QStringLiteral("oauth_version"), QStringLiteral("1.0")}},
         QStringLiteral("kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw"),
         QStringLiteral("LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"),
         "POST&https%3A%2F%2Fapi.twitter.com%2F1.1%2Fstatuses%2Fupdate.json&include_entities%3Dtrue%26"
         "oauth_consumer_key%3Dxvz1evFS4wEEPTGEFPHBog%26oauth_nonce%3DkYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg%26"
         "oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1318622958%26"
         "oauth_token%3D379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd%26oauth_version%3D1.0%26"
         "status%3DHello%2520Ladies%2520%252B%2520Gentlemen%252C%2520a%2520signed%2520OAuth%2520request%2521",
         QStringLiteral("hCtSmYh+iHYCEqBWrE7C7hYmtUk=")},
        // The normalisation example of RFC 5849: arguments in the query and the
        // body, a repeated name sorted by value, empty values, an encoded "=".
        {"repeated and empty", "post", QUrl(QStringLiteral("HTTP://Example.com:80/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b#part")),
         {{QStringLiteral("c2"), QString()},
          {QStringLiteral("a3"), QStringLiteral("2 q")},
          {QStringLiteral("oauth_consumer_key"), QStringLiteral("9djdj82h48djs9d2")},
          {QStringLiteral("oauth_token"), QStringLiteral("kkg2d1bg8f75shh5")},
          {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
          {QStringLiteral("oauth_timestamp"), QStringLiteral("137131201")},
          {QStringLiteral("oauth_nonce"), QStringLiteral("7d8f3e4a")}},
         QStringLiteral("j49sk3j29djd"), QStringLiteral("dh893hdasih9"),
         "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D%26"
         "c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26"
         "oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkg2d1bg8f75shh5",
         QStringLiteral("r6/TJjbCOr97/+UU0NsvSne7s5g=")},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.name);
        const QByteArray base = ZVOAuth::signatureBaseString(example.httpMethod, example.url, example.arguments);
        EXPECT_EQ(base, example.baseString);
        // The signature is computed from the base string just produced, not from the expected one,
        // so a wrong base string normally fails both checks.
        EXPECT_EQ(ZVOAuth::signature(base, example.consumerSecret, example.tokenSecret), example.signature);
    }
}

TEST(ZVOAuthSignature, SignedArgumentsCarryTheProtocolsArgumentsAndAVerifiableSignature)
{
    const QUrl url(QStringLiteral("https://www.flickr.com/services/rest/"));
    // The two empty strings at the end stand for a missing token and token secret, as in a request
    // made before the user has granted access.
    const ZVOAuth::Arguments signedArguments = ZVOAuth::signedArguments(
        "GET", url, {{QStringLiteral("method"), QStringLiteral("flickr.test.echo")}}, QStringLiteral("key"),
        QStringLiteral("secret"), QString(), QString());
    QStringList names;
    ZVOAuth::Arguments withoutSignature;
    QString signature;
    // The signature is taken out because it cannot cover itself; the remaining arguments are
    // exactly what was signed.
    for (const auto& [name, value] : signedArguments) {
        names.append(name);
        if (name == QLatin1String("oauth_signature"))
            signature = value;
        else
            withoutSignature.append({name, value});
    }
    // The order matters to this comparison: the request's own argument, the protocol's arguments
    // by name, and the signature last. oauth_token must be left out altogether, not sent with an
    // empty value.
    EXPECT_EQ(names, (QStringList{"method", "oauth_consumer_key", "oauth_nonce", "oauth_signature_method",
                                  "oauth_timestamp", "oauth_version", "oauth_signature"}))
        << "no token argument without a token";
    // Recomputing with the returned nonce and timestamp proves that the arguments sent are the
    // ones signed. A receiver checks a request in the same way.
    EXPECT_EQ(signature, ZVOAuth::signature(ZVOAuth::signatureBaseString("GET", url, withoutSignature),
                                            QStringLiteral("secret"), QString()));
}

} // namespace

}  // namespace ZVOAuthSignatureTest
