// Remembered parameters in the settings store.
#include "stats/remembered.h"

#include <cstring>

#include "stats/parameters.h"
#include "xll/settings.h"

namespace {

// Writes the low `bytes` bytes of value, least significant first, so the stored layout does not
// depend on the host's byte order; for example, 0x0102 with bytes 2 gives out[0] = 0x02 and out[1]
// = 0x01.
void PutLittleEndian(unsigned char* out, uint64_t value, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The inverse of PutLittleEndian: it reads `bytes` bytes, least significant first, into the low
// end of a zero-filled 64-bit value.
uint64_t GetLittleEndian(const unsigned char* in, int32_t bytes) {
  uint64_t value = 0;
  for (int32_t i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return value;
}

// The scalar kind a descriptor keeps as its default.
int32_t OwnKind(const Parameter& descriptor) {
  // Any other descriptor kind maps to TypeEmpty. DecodeRemembered never produces that type, so a
  // descriptor of such a kind never takes a stored value.
  switch (descriptor.GetKind()) {
    case Parameter::KindNumber:
      return TypeContinuous;
    case Parameter::KindOptions:
      return TypeLong;
    case Parameter::KindCheck:
      return TypeBool;
    default:
      return TypeEmpty;
  }
}

bool PassesChecks(const Parameter& descriptor, const CValue& value) {
  // The type must match exactly, so a stored long for a number descriptor is rejected rather than
  // converted.
  if (value.GetType() != OwnKind(descriptor)) return false;
  switch (descriptor.GetKind()) {
    case Parameter::KindOptions: {
      const int32_t index = value.GetLong();
      // A stored index must lie within the option list and name an option that is enabled now;
      // otherwise the compiled-in default stays.
      return index >= 0 && index < descriptor.GetOptionCount() && descriptor.IsOptionEnabled(index);
    }
    case Parameter::KindNumber:
      // Only the low two flag bits choose the number's form; only percentages get a range check.
      if ((descriptor.GetFlags() & 3) == Parameter::NumberPercentage) {
        return IsValidPercentage(value.GetDouble());
      }
      return true;
    default:
      return true;
  }
}

}  // namespace

void EncodeRemembered(const CValue& value, unsigned char bytes[kRememberedBytes]) {
  // Zeroing first leaves bytes 4 to 7 and any payload bytes the type does not use at zero; a bool,
  // for example, sets only byte 8.
  std::memset(bytes, 0, kRememberedBytes);
  // Bytes 0 to 3 hold the type code, and the payload starts at byte 8.
  PutLittleEndian(bytes, static_cast<uint32_t>(value.GetType()), 4);
  switch (value.GetType()) {
    case TypeContinuous: {
      uint64_t bits = 0;
      const double d = value.GetDouble();
      std::memcpy(&bits, &d, sizeof bits);
      PutLittleEndian(bytes + 8, bits, 8);
      break;
    }
    case TypeLong:
      PutLittleEndian(bytes + 8, static_cast<uint32_t>(value.GetLong()), 4);
      break;
    case TypeFloat: {
      uint32_t bits = 0;
      const float f = value.GetFloat();
      std::memcpy(&bits, &f, sizeof bits);
      PutLittleEndian(bytes + 8, bits, 4);
      break;
    }
    case TypeBool:
      bytes[8] = value.GetBool() ? 1 : 0;
      break;
    case TypeNominal:
    case TypeOrdinal:
      // DecodeRemembered has no case for these types and returns false for them, so
      // LoadRememberedParameters never takes them back.
      PutLittleEndian(bytes + 8, static_cast<uint16_t>(value.GetCode()), 2);
      break;
    default:
      break;  // empty, and kinds whose payload means nothing once stored
  }
}

bool DecodeRemembered(const unsigned char bytes[kRememberedBytes], CValue& value) {
  // The 32-bit type code is read back; any code without a case below makes the decode fail.
  const int32_t type = static_cast<int32_t>(GetLittleEndian(bytes, 4));
  switch (type) {
    case TypeContinuous: {
      const uint64_t bits = GetLittleEndian(bytes + 8, 8);
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      value.SetDouble(d);
      return true;
    }
    case TypeLong:
      // Casting back to int32_t restores negative options, because EncodeRemembered stored the
      // value's 32-bit two's-complement form.
      value.SetLong(static_cast<int32_t>(GetLittleEndian(bytes + 8, 4)));
      return true;
    case TypeFloat: {
      const uint32_t bits = static_cast<uint32_t>(GetLittleEndian(bytes + 8, 4));
      float f = 0;
      std::memcpy(&f, &bits, sizeof f);
      value.SetFloat(f);
      return true;
    }
    case TypeBool:
      value.SetBool(bytes[8] != 0);
      return true;
    default:
      return false;
  }
}

void LoadRememberedParameters() {
  CDynArray& list = Parameter::RememberedList();
  for (int32_t i = 0; i < list.GetSize(); ++i) {
    Parameter* descriptor = static_cast<Parameter*>(*list.ElementAt(i));
    unsigned char bytes[kRememberedBytes];
    CStr name = descriptor->RegistryValueName();
    // A value that is missing, or that reads back as anything other than exactly 16 bytes, is
    // skipped and the descriptor's default stays.
    if (theSettings.ReadBinary(kRememberedSection, name, bytes, 1, kRememberedBytes) != kRememberedBytes) continue;
    CValue value;
    if (!DecodeRemembered(bytes, value) || !PassesChecks(*descriptor, value)) continue;
    // The default is overwritten only after the decode and the descriptor's checks have both
    // passed.
    descriptor->Default() = value;
  }
}

void SaveRememberedParameters() {
  CDynArray& list = Parameter::RememberedList();
  for (int32_t i = 0; i < list.GetSize(); ++i) {
    Parameter* descriptor = static_cast<Parameter*>(*list.ElementAt(i));
    unsigned char bytes[kRememberedBytes];
    // Stores whatever default the descriptor holds now, whether it came from
    // LoadRememberedParameters or was changed later.
    EncodeRemembered(descriptor->GetDefault(), bytes);
    CStr name = descriptor->RegistryValueName();
    theSettings.WriteBinary(kRememberedSection, name, bytes, 1, kRememberedBytes);
  }
}
