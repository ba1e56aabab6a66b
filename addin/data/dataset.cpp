// DatasetSource and Dataset, with the release cycle breaker.
#include "data/dataset.h"

#include "data/categories.h"

// ---- DatasetSource --------------------------------------------------------------------

DatasetSource::DatasetSource() { m_dataset = new Dataset(this); }

DatasetSource::~DatasetSource() {
  // Sources still listed (held from outside) outlive their owner: they forget it.
  for (VariableSource* source : m_sources) source->m_owner = nullptr;
}

void DatasetSource::Release() {
  const int32_t before = GetRefCount();
  CRefCounted::Release();
  if (before >= 2) FreeIfUnused();
}

void DatasetSource::FreeIfUnused() {
  Dataset* dataset = m_dataset;
  if (dataset == nullptr) return;
  if (GetRefCount() != 1 || dataset->GetRefCount() != 1) return;
  for (VariableSource* source : m_sources) {
    if (source->GetRefCount() != 1) return;
  }
  const Variables& variables = dataset->GetVariables();
  for (int32_t i = 0; i < variables.GetSize(); ++i) {
    if (variables.GetAt(i)->GetRefCount() != 1) return;
  }
  // Only the model's own references remain. The temporary hold keeps this object alive
  // while the cascade releases the dataset's reference on it.
  CRefCounted::AddRef();
  m_dataset = nullptr;
  CRefCounted::Release();
}

void DatasetSource::SetDataset(Dataset* dataset) { m_dataset = dataset; }

int32_t DatasetSource::FindSource(const VariableSource* source) const {
  for (int32_t i = 0; i < m_sources.GetSize(); ++i) {
    if (m_sources[i] == source) return i;
  }
  return -1;
}

void DatasetSource::AddSource(VariableSource* source) { m_sources.Add(source); }

void DatasetSource::RemoveSource(VariableSource* source) {
  const int32_t i = FindSource(source);
  if (i >= 0) m_sources.RemoveAt(i);
}

void DatasetSource::RemoveAllSources() {
  for (VariableSource* source : m_sources) source->m_owner = nullptr;
  m_sources.RemoveAll();
}

void DatasetSource::NameDuplicates(int32_t skip) {
  // Names are the same by the one case rule by which every lookup finds them (Weight and
  // weight, pH and PH), so no two variables are left that a lookup cannot tell apart. Each
  // column keeps its own spelling before its number.
  const int32_t count = m_sources.GetSize();
  auto same = [](const CStr& a, const CStr& b) { return EqualNoCase(a.c_str(), b.c_str()); };
  auto nameTaken = [&](const CStr& name) {
    for (int32_t i = 0; i < count; ++i) {
      if (same(m_sources[i]->m_name, name)) return true;
    }
    return false;
  };
  for (int32_t i = 0; i < count; ++i) {
    if (i == skip) continue;
    const CStr name = m_sources[i]->m_name;
    bool repeated = false;
    for (int32_t j = i + 1; j < count && !repeated; ++j) repeated = j != skip && same(m_sources[j]->m_name, name);
    if (!repeated) continue;
    VariableSource* first = nullptr;
    int32_t k = 1;
    for (int32_t j = 0; j < count; ++j) {
      VariableSource* source = m_sources[j];
      if (j == skip || source->m_factorIndex >= 0 || !same(source->m_name, name)) continue;
      const CStr own = source->m_name;
      CStr candidate;
      do {
        candidate = CStr::Format("%s - R%ld", own.c_str(), static_cast<long>(k++));
      } while (nameTaken(candidate));
      source->SetName(candidate, false);
      if (first == nullptr) first = source;
      source->m_firstRepeat = first;
      ++first->m_repeatCount;
    }
  }
}

// ---- Dataset --------------------------------------------------------------------------

Dataset::Dataset(DatasetSource* source) {
  // The embedded list is never freed through its count.
  m_variables.AddRef();
  m_source = source ? source : new DatasetSource(this);
}

Dataset::~Dataset() = default;

void Dataset::Release() {
  const int32_t before = GetRefCount();
  if (before < 2) {
    CRefCounted::Release();
    return;
  }
  DatasetSource* source = m_source;  // held by this dataset, which survives the release
  CRefCounted::Release();
  if (source) source->FreeIfUnused();
}

CRefPtr<Variables> Dataset::GetVariablesOfKind(int32_t kind) const {
  CRefPtr<Variables> list = new Variables();
  for (int32_t i = 0; i < m_variables.GetSize(); ++i) {
    Variable* variable = m_variables.GetAt(i);
    if (variable->GetSource()->GetKind() == kind) list->AddUnique(variable);
  }
  return list;
}

bool Dataset::HasCountVariable() const {
  if (m_variables.GetSize() == 0) return false;
  return CValueType(m_variables.GetAt(0)->GetType()).GetBase() == TypeLong;
}

void Dataset::SetLayout(int32_t code, bool labelColumn, bool identifier) {
  m_layout &= ~(LayoutCodeMask | 0xFF00u | LayoutIdentifierLabel);
  m_layout |= static_cast<uint32_t>(code) & LayoutCodeMask;
  if (labelColumn) m_layout |= LayoutLabelColumn;
  if (identifier) m_layout |= LayoutIdentifierLabel;
}

int32_t Dataset::GetRowCount() {
  if (m_rowCount < 0 && m_variables.GetSize() > 0) m_variables.GetAt(0)->HasChanged();
  return m_rowCount;
}

void Dataset::SetName(const CStr& name, bool numbered, bool fromTitle) {
  m_name = name;
  m_nameFlags = (numbered ? NameNumbered : 0u) | (fromTitle ? NameFromTitle : 0u);
}

CRefPtr<Variable> Dataset::AddVariable(Criteria* criteria, int32_t type, Categories* categories, const CStr& name) {
  return CreateVariable(criteria, type, categories, name, m_source);
}
