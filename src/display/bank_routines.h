// The chipsets' bank routines: each writes its registers for bank b (64 KB units) and enables
// interrupts as its last step.
#pragma once
#include <cstdint>

void NoBankSelect(int16_t bank);
void Et3000BankSelect(int16_t bank);
void Et4000BankSelect(int16_t bank);
void TridentBankSelect(int16_t bank);
void Video7BankSelect(int16_t bank);
void ParadiseBankSelect(int16_t bank);
void ChipsTechBankSelect(int16_t bank);
void AtiBankSelect(int16_t bank);
void EverexBankSelect(int16_t bank);
void AheadABankSelect(int16_t bank);
void AheadBBankSelect(int16_t bank);
void OakBankSelect(int16_t bank);
