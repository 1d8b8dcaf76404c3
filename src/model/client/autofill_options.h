#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace strovane {

// The autofill settings stored under "autofillOptions".
struct AutofillOptions {
    static constexpr const char* preferenceKey = "autofillOptions";

    QMap<QString, bool> autofillEnabled; // per data-source id
    QMap<QString, bool> autofillSyncing; // per data-source id
    std::optional<QStringList> vaultSyncing;
    // Each element maps one data-source id to the ids of its vaults excluded from autofill.
    QList<QMap<QString, QStringList>> disabledVaultsId;

    // A vault is enabled unless its id is listed under its data source.
    bool isVaultDisabled(const QString& applicationId, const QString& vaultId) const;

    // Keys in the order "autofillEnabled", "autofillSyncing", "vaultSyncing" (null when absent), "disabledVaultsId".
    QString toJsonText() const;
    // std::nullopt when a required key is missing or a value has the wrong type.
    static std::optional<AutofillOptions> fromJson(const QJsonObject& json);

    bool operator==(const AutofillOptions&) const = default;
};

// The forced offline mode, stored under "offlineOptions".
struct OfflineOptions {
    static constexpr const char* preferenceKey = "offlineOptions";

    bool forceOffline = false;

    QString toJsonText() const;
    // Missing or null gives false; a value of the wrong type reads as the defaults.
    static OfflineOptions fromJson(const QJsonObject& json);

    bool operator==(const OfflineOptions&) const = default;
};

} // namespace strovane
