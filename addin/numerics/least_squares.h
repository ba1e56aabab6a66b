// Dense matrices and the Householder QR least-squares solver of the regressions.
//
// Every routine works in place on the caller's matrices. Rank failure is reported by a false
// result against a tolerance that is RELATIVE to each column's scale: a column counts as dependent
// when what is left of it after the earlier columns have been projected out is smaller than
// tolerance x its spread, the Euclidean norm of what is left once the first column's share is
// projected out. The regressions' first column is the intercept, so the spread is the norm of the
// column's deviations from its mean and an offset (dates, values like 1000000.1) is no dependence.
// A column also counts as dependent when what is left is smaller than min(tolerance, 2^-26) x its
// whole Euclidean norm: a constant column, or an offset that left less than half of the digits.
// Householder reflections keep column norms, so these norms are the same in the original design
// matrix, during the decomposition (the spread in the rows below the first) and in the column of R
// (the spread in the rows below row 0). Scaling a column of X therefore never changes the verdict.
// The regressions pass 1e-6.
#pragma once

#include <cstdint>

#include "foundation/dynarray.h"

// A rows x columns matrix of doubles, row-major: element (i, j) is elements[i x columns + j].
// A matrix with rows x columns = 0 is empty; vectors are matrices of one column.
class Matrix {
 public:
  static constexpr int32_t kEnd = -2;  // insertion position meaning "after the last row/column"

  // A zero matrix of that shape; with identity set, element (i, i) = 1 for every row i that has
  // a column i.
  explicit Matrix(int32_t rows = 0, int32_t columns = 0, bool identity = false);

  int32_t Rows() const { return m_rows; }
  int32_t Columns() const { return m_columns; }
  bool IsEmpty() const { return m_rows == 0 || m_columns == 0; }

  double& operator()(int32_t i, int32_t j) { return m_elements[i * m_columns + j]; }
  double operator()(int32_t i, int32_t j) const { return m_elements[i * m_columns + j]; }
  double* Data() { return m_elements.GetData(); }
  const double* Data() const { return m_elements.GetData(); }

  // New shape; the overlapping top-left block keeps its values and every new element is 0.
  void Resize(int32_t rows, int32_t columns);
  // Inserts n rows before row position (kEnd: after the last), zero or copied row by row from
  // source (n x columns values).
  void InsertRows(int32_t position, int32_t n, const double* source = nullptr);
  // Inserts n columns before column position (kEnd: after the last) in every row, zero or copied
  // from source (rows x n values, row by row).
  void InsertColumns(int32_t position, int32_t n, const double* source = nullptr);
  // Removes n columns from every row, starting at column first.
  void DeleteColumns(int32_t first, int32_t n);
  // Element (i, i) = v(i, 0) for every row i of this matrix (v has at least that many rows).
  void SetDiagonal(const Matrix& v);

 private:
  CDynArrayOf<double> m_elements;  // exactly rows x columns elements
  int32_t m_rows = 0;
  int32_t m_columns = 0;
};

// Householder vector of column j from row j down. Fails (false) when that part of the column is
// zero, not a number, or its norm fails the rank test above (column j's spread taken from row 1
// down for j > 0, after reflection 0). Otherwise
// scale is the part's largest magnitude, the part is divided by scale, alpha is its norm carrying
// the sign of A(j, j) (positive for 0), A(j, j) += alpha and beta = 1/(A(j, j) x alpha): the
// reflection is I - beta v v' with v the column from row j.
bool HouseholderVector(Matrix& A, int32_t j, double& alpha, double& beta, double& scale, double tolerance);

// Applies reflection j (held in column j of A from row j down) to columns c, c + 1, ... of M.
void ApplyHouseholder(Matrix& M, const Matrix& A, int32_t j, int32_t c, double beta);

// QR decomposition in place: the strict upper triangle of A holds R's off-diagonal part, the
// columns below the diagonal the reflection vectors; diagonal and betas (resized here) get R's
// diagonal and the reflections' betas. With rows <= columns the last row gets no reflection.
bool QRDecompose(Matrix& A, Matrix& diagonal, Matrix& betas, double tolerance);

// Replaces Y by Q'Y for the decomposition held in A and betas.
void ApplyQTranspose(Matrix& Y, const Matrix& A, const Matrix& betas);

// Solves R X = B in place for the upper triangular R, column by column of B. Fails when a
// diagonal element is zero, not a number, or fails the rank test above against its column of R.
bool BackSubstitute(Matrix& B, const Matrix& R, double tolerance);

// The inverse of the upper triangular R (inverse is resized to n x n). Fails under the test of
// BackSubstitute; the inverse is then all missing values, so that nothing derived from it passes
// for a number.
bool InvertUpperTriangular(const Matrix& R, Matrix& inverse, double tolerance);

// Least squares fit of Y (rows x m) on X (rows x p): X is decomposed in place, Y is replaced by
// Q'Y, R (k x k) gets the triangular factor, betas the reflections' betas and coefficients
// (k x m) the solution, k = min(p, rows - 1). False when X has numerically dependent columns
// (at the relative tolerance above), when X is empty or when the row counts differ.
bool SolveLeastSquares(Matrix& Y, Matrix& X, Matrix& R, Matrix& betas, Matrix& coefficients, double tolerance);
