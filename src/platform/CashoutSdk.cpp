/*
 * Holds the one installed SDK; Get lends a raw pointer without sharing ownership.
 */
#include "platform/CashoutSdk.h"

namespace {
std::shared_ptr<CashoutSdk> g_sdk;
}

void CashoutSdk::Install(std::shared_ptr<CashoutSdk> sdk) { g_sdk = std::move(sdk); }

CashoutSdk* CashoutSdk::Get() { return g_sdk.get(); }
