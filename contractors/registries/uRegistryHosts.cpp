/*
 * Resolves the web address of each public registry by checking the user's setting first and then
 * falling back to a fixed address. Nothing is cached here, so the setting is read again at each
 * call.
 */
#include "contractors/registries/uRegistryHosts.h"

#include "platform/registry/UserRegistry.h"

QString RegistryHostDefault(TRegistryHost AHost)
{
    switch (AHost) {
    case TRegistryHost::rhRegon:
        return QStringLiteral("https://wyszukiwarkaregon.stat.gov.pl/wsBIR/UslugaBIRzewnPubl.svc");
    case TRegistryHost::rhVatWhiteList:
        return QStringLiteral("https://wl-api.mf.gov.pl/");
    case TRegistryHost::rhVies:
        return QStringLiteral("https://ec.europa.eu/taxation_customs/vies/rest-api/");
    case TRegistryHost::rhCeidg:
        return QStringLiteral("https://dane.biznes.gov.pl/");
    }
    // Reached only by a value outside the enumerators; the caller then gets an empty string.
    return {};
}

QString RegistryHostSettingName(TRegistryHost AHost)
{
    switch (AHost) {
    case TRegistryHost::rhRegon:
        return QStringLiteral("AdresREGON");
    case TRegistryHost::rhVatWhiteList:
        return QStringLiteral("AdresWykazuVAT");
    case TRegistryHost::rhVies:
        return QStringLiteral("AdresVIES");
    case TRegistryHost::rhCeidg:
        return QStringLiteral("AdresCEIDG");
    }
    return {};
}

// A stored text replaces the whole address, path included. One made only of blanks trims to empty,
// so it counts as unset and gives the default.
QString RegistryHostAddress(TRegistryHost AHost)
{
    const QString stored = TUserRegistry::ReadString(RegistryHostsKey, RegistryHostSettingName(AHost), QString()).trimmed();
    return stored.isEmpty() ? RegistryHostDefault(AHost) : stored;
}
