// Datasets and their sources.
//
// A DatasetSource owns one Dataset and lists the VariableSources read for it; the
// Dataset holds its source, its layout, name and row count and, embedded, the
// Variables of its columns (one plain Variable per source, in creation order). The
// worksheet subclass DatasetSourceExcel fills them from cells.
//
// Release cycle breaker: the source holds its dataset, the dataset its source and its
// variables, each plain variable its column. Whenever a release leaves only these
// mutual references (one each), DatasetSource::FreeIfUnused drops the dataset and the
// whole group is destroyed in cascade.
#pragma once

#include <cstdint>

#include "data/variable.h"
#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"

class Dataset;

class DatasetSource : public CRefCounted {
 public:
  // Creates its Dataset.
  DatasetSource();
  DatasetSource(const DatasetSource&) = delete;
  DatasetSource& operator=(const DatasetSource&) = delete;
  ~DatasetSource() override;

  void Release() override;
  // Frees the group when only the model's own references remain (see the header).
  void FreeIfUnused();

  Dataset* GetDataset() const { return m_dataset; }
  // Replaces the dataset (the new one holds this source).
  void SetDataset(Dataset* dataset);

  int32_t GetSourceCount() const { return m_sources.GetSize(); }
  VariableSource* GetSourceAt(int32_t i) const { return m_sources[i]; }
  int32_t FindSource(const VariableSource* source) const;
  // Called by a source's constructor and destructor.
  void AddSource(VariableSource* source);
  void RemoveSource(VariableSource* source);
  // Empties the list (the sources stay alive while held; they no longer belong here).
  void RemoveAllSources();

  // The number of sources when the layout was last read.
  int32_t GetLayoutSourceCount() const { return m_layoutSourceCount; }
  void NoteLayoutSourceCount() { m_layoutSourceCount = m_sources.GetSize(); }

  // Gives repeated names " - R<k>" suffixes (skip: an index left out, -1 none).
  void NameDuplicates(int32_t skip = -1);

 private:
  friend class Dataset;
  // The source of a dataset made without one.
  explicit DatasetSource(Dataset* dataset) { m_dataset = dataset; }

  CRefPtr<Dataset> m_dataset;
  int32_t m_layoutSourceCount = 0;
  CDynArrayOf<VariableSource*> m_sources;
};

class Dataset : public CRefCounted, public CTrackChange {
 public:
  enum : int32_t {
    LayoutIndependent = 1,
    LayoutList = 2,
    LayoutDetect = 6,  // an argument only: detect the layout
  };
  enum : uint32_t {
    LayoutCodeMask = 0xFF,
    LayoutLabelColumn = 0x100,        // bits 8-15: the dataset has a label column
    LayoutIdentifierLabel = 0x10000,  // the first column holds identifier labels
  };
  enum : uint32_t { NameNumbered = 1, NameFromTitle = 2 };

  // A dataset of source, or of a fresh DatasetSource of its own when null.
  explicit Dataset(DatasetSource* source = nullptr);
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;
  ~Dataset() override;

  void Release() override;

  DatasetSource* GetSource() const { return m_source; }
  // 0 for a null dataset.
  static int32_t GetVariableCount(const Dataset* dataset) { return dataset ? dataset->m_variables.GetSize() : 0; }
  int32_t GetVariableCount() const { return m_variables.GetSize(); }
  Variable* GetVariable(int32_t i) const { return m_variables.GetAt(i); }
  Variables& GetVariables() { return m_variables; }
  const Variables& GetVariables() const { return m_variables; }
  // The members whose source kind equals kind.
  CRefPtr<Variables> GetVariablesOfKind(int32_t kind) const;
  // The first variable is long-typed (a contingency table).
  bool HasCountVariable() const;

  uint32_t GetLayout() const { return m_layout; }
  int32_t GetLayoutCode() const { return static_cast<int32_t>(m_layout & LayoutCodeMask); }
  bool HasLabelColumn() const { return (m_layout & LayoutLabelColumn) != 0; }
  bool HasIdentifierLabel() const { return (m_layout & LayoutIdentifierLabel) != 0; }
  // Independent groups without a label column: reading the body (the first source's
  // cells) fills the header-row factors too, whose caches stay unread until then.
  bool BodyFillsHeaderFactors() const { return GetLayoutCode() == LayoutIndependent && !HasLabelColumn(); }
  void SetLayout(int32_t code, bool labelColumn, bool identifier);
  bool IsNew() const { return m_new; }
  void SetNew(bool isNew) { m_new = isNew; }

  // -1 until known; refreshes the first variable when negative.
  int32_t GetRowCount();
  void SetRowCount(int32_t rows) { m_rowCount = rows; }
  int32_t PeekRowCount() const { return m_rowCount; }

  const CStr& GetName() const { return m_name; }
  uint32_t GetNameFlags() const { return m_nameFlags; }
  void SetName(const CStr& name, bool numbered, bool fromTitle);

  // A new kind-3 column in this dataset's source and a variable on it under criteria.
  CRefPtr<Variable> AddVariable(Criteria* criteria, int32_t type, Categories* categories, const CStr& name);

 private:
  bool m_new = false;
  CRefPtr<DatasetSource> m_source;
  Variables m_variables;
  uint32_t m_layout = 0;
  int32_t m_rowCount = -1;
  CStr m_name;
  uint32_t m_nameFlags = 0;
};
