#include "support/test_certificate.h"

#include <QSslCertificate>
#include <QSslKey>

namespace tarnel::testing {

namespace {

// Made for these tests only, for 127.0.0.1 and localhost; nothing trusts it.
constexpr char certificatePem[]
    = "-----BEGIN CERTIFICATE-----\n"
      "MIIDJzCCAg+gAwIBAgIUDl2yYiNMCCqRET+w+BPJagyAmtIwDQYJKoZIhvcNAQEL\n"
      "BQAwFDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxODE3MTQxOFoYDzIxMjYx\n"
      "MTI0MTcxNDE4WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwggEiMA0GCSqGSIb3DQEB\n"
      "AQUAA4IBDwAwggEKAoIBAQDPUB067p2zztES0l+ictcH3W2bBAOs10ZNMAdKP0pa\n"
      "0Je5ebLlmAxbRyGcNyjsuq7zpYp2+iTB7Opdv29s9CfUr7vcHjrI/BmT5FTQOkJ5\n"
      "IfcCW9NpaZUJSQzFDRiXJdWexQJkmJQFdE9QwR49ldvEJcSUxShggQH4c4iZ7wgA\n"
      "b0vu282DShRH06d/N5CUJVUDWZc7lEXfM7bQKSmTcrcsvnPu9qSoaDKjs3+GopdN\n"
      "mFt9jpG3uOlnp9NZOmi3UD7x3pXZ4pYtSU/8OMIC6nBsVm4Yt5hvRLl68j7bArQ5\n"
      "vEfz7QKcK5B7dUJg1rzr95NYdSwli60T7TtdUdlJFrwHAgMBAAGjbzBtMB0GA1Ud\n"
      "DgQWBBT8fgj9YSO0YJ6Ku4bU87wGv37aXDAfBgNVHSMEGDAWgBT8fgj9YSO0YJ6K\n"
      "u4bU87wGv37aXDAPBgNVHRMBAf8EBTADAQH/MBoGA1UdEQQTMBGHBH8AAAGCCWxv\n"
      "Y2FsaG9zdDANBgkqhkiG9w0BAQsFAAOCAQEAfN4HjocuaNlYfJ4YtZtE6BN3tdjl\n"
      "B0WgLC6eARQ5tk55kAgo4+TXXQ9Hfk5h6iCrzHWVizbD43VYwnqitizuCji6uBQg\n"
      "mRdMwM12yelmhu3shwizoWpkIXqw1lWdJ33YiDX5vNTFf6aogWTiBG4QuWpf6YoP\n"
      "S6EBVFlp/vBZAVatETnHu8BCqMJU3MX5Jgcm3ad0iwZpgkjtfQxg05h7Vevz/MAg\n"
      "3h5Ic1sCrQlgzkCQmCaQ4vTyZDi9DV0rkcCd5t2oVdeUC7S/EwwWhJWP7mfTDh7x\n"
      "BFstxK4FcYHE82VFmRPmBj3uBPcr4430P1IBCd2I4LfIcMQsCp2/yINd8w==\n"
      "-----END CERTIFICATE-----\n";

constexpr char keyPem[] = "-----BEGIN PRIVATE KEY-----\n"
                          "MIIEvwIBADANBgkqhkiG9w0BAQEFAASCBKkwggSlAgEAAoIBAQDPUB067p2zztES\n"
                          "0l+ictcH3W2bBAOs10ZNMAdKP0pa0Je5ebLlmAxbRyGcNyjsuq7zpYp2+iTB7Opd\n"
                          "v29s9CfUr7vcHjrI/BmT5FTQOkJ5IfcCW9NpaZUJSQzFDRiXJdWexQJkmJQFdE9Q\n"
                          "wR49ldvEJcSUxShggQH4c4iZ7wgAb0vu282DShRH06d/N5CUJVUDWZc7lEXfM7bQ\n"
                          "KSmTcrcsvnPu9qSoaDKjs3+GopdNmFt9jpG3uOlnp9NZOmi3UD7x3pXZ4pYtSU/8\n"
                          "OMIC6nBsVm4Yt5hvRLl68j7bArQ5vEfz7QKcK5B7dUJg1rzr95NYdSwli60T7Ttd\n"
                          "UdlJFrwHAgMBAAECggEAHtzZ5SaV0qlk5azs8NWw3mpgAVZZJ7eKrz4Jr8t5ScjI\n"
                          "9aNA9z4qBMKzpbpufMOT/RC1at31b+tRvrAbqfg1H8wjpvLXJImnUyWIXNF3iOn+\n"
                          "CFtcP1KpDc9St9kpwoKu6SqCHzC5xJAaqLZ/RoLTS0GmINGzH57FCNRGT0hPBCVI\n"
                          "mEa4pklDPS+LDhQnViMFZi1TQF4hITMtu2UHeX6M+iJnLaD6qtdnJUsS0BUz+/x8\n"
                          "3Wy+wYu2ZSvoe3TLk/g2IIgUmtnwCzeHY9KaoyEwYJ29FaXXqNVDiG+a/JNCi46c\n"
                          "xaE6Xv1DO1QXo2w0P0tMqJP8ZS8xwkaSziNX+TtoxQKBgQD+DquKR/Q0xQq1BYex\n"
                          "GVsAt6OnYcKx49KcoCb61leRgb8Jt/rWMSORnJ7gND+zso7CWMH4OrMD1o6XZf3g\n"
                          "JmLIXTL5Ok2iKjkdGgccnvCTBQ0LOoTKhhyvwdpTZniIFguBc8LKSXvqpPLXJiFa\n"
                          "LgKir1XZZV6zP7UwWoQQ2X1yawKBgQDQ5fCOdWQvjdZV+FmTTOpTonNe445yI2K0\n"
                          "ZEhgByNz14qaqgLKmbETJhAenab21XIwwSdvF34L2jft/3TeFb3MNH/QwwrpuOWm\n"
                          "SUYPnNcf1RfvBq/gj+FoBTwyc/gY4oWkogoTyu+B7XXCa712fKI/1vv0MbxBR0E2\n"
                          "Ha6EL7/b1QKBgQCpf4ga/d6DxmJaW5IoKc55MAvThHmszV6aeI8JEy/hODsIdOK5\n"
                          "PJeKcn/c/X7ymNJ9/1GKFz+P8/m2MKmsfm+xVdzIQonBA4KPU+oiwjenHtuQ/j3S\n"
                          "EJ/a8u6Cbf9Ea9DJUT5IT7aI2fvaZuohjEjd2TThkawY0wxDcmBiDXiQeQKBgQC9\n"
                          "09WvftmVpQxafx3XDxP5ACxa0+pDqggt6Nsj+BitUfav6UI0HUmeHv6S86wfrYLg\n"
                          "7wUInI578sbUTUlD7vnUMPjdGgA2t0BoxTkXQuzyDlB7ctYr+FNalTdImb2fz2im\n"
                          "XGFP7x+KL+DM1d8LZuKBpLi8BN4Pa9LEfGBz2ng8KQKBgQDukORPUX6Oh1Z6ZBGG\n"
                          "XakbJW8PdS4vRMRMyDYG+n0npWXlFxOzM21+0br1qX1NoWZG2+guXCB2er3QAP+V\n"
                          "uNNyTopa0apai/w5om4HCfTtggJBC4Lt494Nah4MhHlu2uFhL2aNDCQMl4Vk3yL4\n"
                          "3zAVeczoCgqT0WWeR9lfe1cuPA==\n"
                          "-----END PRIVATE KEY-----\n";

} // namespace

QSslConfiguration selfSignedTlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(QByteArray(certificatePem), QSsl::Pem));
    configuration.setPrivateKey(QSslKey(QByteArray(keyPem), QSsl::Rsa, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

} // namespace tarnel::testing
