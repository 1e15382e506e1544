// The card as a whole: video memory of the configured size, the chosen chipset model, the video
// BIOS ROM, and the power-on text screen with the prompt line that started the program.
#include <cstring>
#include <string>

#include "pc/bios.h"
#include "pc/devices.h"
#include "pc/video/cards/models.h"
#include "pc/video/fonts.h"
#include "pc/video/vga.h"

VgaRecord Vga;

uint32_t VramBytes() { return uint32_t(Vga.Vram.size()); }

uint8_t MemorySizeCode() {
  uint32_t kb = VramBytes() / 1024;
  return kb >= 2048 ? 3 : kb >= 1024 ? 2 : kb >= 512 ? 1 : 0;
}

static const ChipsetModel* const Models[] = {
    &Et4000Model, &AtiModel,      &Et3000Model, &TridentModel, &EverexModel, &EverexTridentModel, &Video7Model,
    &CirrusModel, &ParadiseModel, &ChipsModel,  &AheadAModel,  &AheadBModel, &OakModel,           &VgaModel,
};

const ChipsetModel* ModelOf(CardKind kind) {
  for (const ChipsetModel* model : Models)
    if (model->Kind == kind) return model;
  return &VgaModel;
}

// ROM header, the model's signature at offset 40h, and the character fonts.
static void BuildRom() {
  Vga.Rom[0] = 0x55;
  Vga.Rom[1] = 0xAA;
  Vga.Rom[2] = sizeof Vga.Rom / 512;
  Vga.Rom[0x40] = Vga.Model->Signature[0];
  Vga.Rom[0x41] = Vga.Model->Signature[1];
  std::memcpy(&Vga.Rom[RomFont8x14], Font8x14, sizeof Font8x14);
  std::memcpy(&Vga.Rom[RomFont8x8], Font8x8, sizeof Font8x8);
  std::memcpy(&Vga.Rom[RomFont8x16], Font8x16, sizeof Font8x16);
}

void ShowPowerOnLine(std::string line) {
  const ModeInfo& mode = *Vga.Mode;
  size_t cells = size_t(mode.Columns) * mode.Rows;
  if (line.size() > cells - mode.Columns) line.resize(cells - mode.Columns);
  for (size_t i = 0; i < line.size(); ++i) Vga.Vram[i * 2] = uint8_t(line[i]);
  PowerOnCursor(uint8_t(line.size() / mode.Columns + 1));
}

void CardReset(const PcConfig& config) {
  Vga = VgaRecord{};
  // A VGA card carries at least 256 KB.
  Vga.Vram = HugeZeroedBytes(size_t(config.VramKb < 256 ? 256 : config.VramKb) * 1024);
  Vga.Model = ModelOf(config.Card);
  SequencerReset();
  GraphicsReset();
  CrtcReset();
  AttributeReset();
  DacReset();
  MiscReset();
  VgaWindowsReset();
  VideoBiosReset();
  BuildRom();
  if (Vga.Model->Reset) Vga.Model->Reset();
  ProgramMode(*FindBiosMode(0x03), true);
}
