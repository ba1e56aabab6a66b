/*
 * Solves linear least squares by Householder QR on a dense row-major Matrix. QRDecompose reduces X
 * in place: each reflection's vector sits on and below the diagonal, R's strict upper triangle
 * sits above it, and R's diagonal and the reflection factors go into separate one-column matrices.
 * ApplyQTranspose then replays the same reflections on the right-hand sides, and BackSubstitute
 * solves the triangle. SolveLeastSquares runs these in that order. Every pivot is tested against
 * its column's norm before anything divides by it.
 */
#include "numerics/least_squares.h"

#include <algorithm>
#include <cmath>

#include "numerics/missing.h"

Matrix::Matrix(int32_t rows, int32_t columns, bool identity) {
  Resize(rows, columns);
  if (identity) {
    for (int32_t i = 0; i < std::min(m_rows, m_columns); ++i) (*this)(i, i) = 1.0;
  }
}

// Keeps the top-left block that both shapes share and zero-fills the rest. Each kept element is
// re-indexed with the new column count, because the storage is row-major.
void Matrix::Resize(int32_t rows, int32_t columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  CDynArrayOf<double> fresh;
  fresh.SetSizeZeroed(rows * columns);
  const int32_t keepRows = std::min(rows, m_rows);
  const int32_t keepColumns = std::min(columns, m_columns);
  for (int32_t i = 0; i < keepRows; ++i) {
    for (int32_t j = 0; j < keepColumns; ++j) fresh[i * columns + j] = (*this)(i, j);
  }
  m_elements.Untyped().Swap(fresh.Untyped());
  m_rows = rows;
  m_columns = columns;
}

void Matrix::InsertRows(int32_t position, int32_t n, const double* source) {
  if (n <= 0) return;
  if (position == kEnd || position > m_rows || position < 0) position = m_rows;
  // Rows are contiguous in row-major storage, so a single gap of n whole rows is enough. source,
  // when given, holds n x m_columns values row by row.
  double* gap = m_elements.InsertGap(position * m_columns, n * m_columns);
  for (int32_t e = 0; e < n * m_columns; ++e) gap[e] = source ? source[e] : 0.0;
  m_rows += n;
}

void Matrix::InsertColumns(int32_t position, int32_t n, const double* source) {
  if (n <= 0) return;
  if (position == kEnd || position > m_columns || position < 0) position = m_columns;
  const int32_t columns = m_columns + n;
  // Columns are not contiguous, so the array is rebuilt. source is read as m_rows x n values row
  // by row: new row i takes source[i n .. i n + n - 1].
  CDynArrayOf<double> fresh;
  fresh.SetSize(m_rows * columns);
  for (int32_t i = 0; i < m_rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      double value;
      if (j < position)
        value = (*this)(i, j);
      else if (j < position + n)
        value = source ? source[i * n + (j - position)] : 0.0;
      else
        value = (*this)(i, j - n);
      fresh[i * columns + j] = value;
    }
  }
  m_elements.Untyped().Swap(fresh.Untyped());
  m_columns = columns;
}

void Matrix::DeleteColumns(int32_t first, int32_t n) {
  // Out-of-range requests are clamped rather than rejected. For example, first = 5 on a 4-column
  // matrix deletes nothing.
  first = std::clamp(first, 0, m_columns);
  n = std::clamp(n, 0, m_columns - first);
  if (n == 0) return;
  const int32_t columns = m_columns - n;
  CDynArrayOf<double> fresh;
  fresh.SetSize(m_rows * columns);
  for (int32_t i = 0; i < m_rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) fresh[i * columns + j] = (*this)(i, j < first ? j : j + n);
  }
  m_elements.Untyped().Swap(fresh.Untyped());
  m_columns = columns;
}

// Reads only column 0 of v and stops at the shortest of the three lengths.
void Matrix::SetDiagonal(const Matrix& v) {
  const int32_t n = std::min({m_rows, m_columns, v.Rows()});
  for (int32_t i = 0; i < n; ++i) (*this)(i, i) = v(i, 0);
}

namespace {
// Euclidean norm of column j over rows first .. last - 1, scaled against overflow.
double ColumnNorm(const Matrix& A, int32_t j, int32_t first, int32_t last) {
  double largest = 0.0;
  for (int32_t i = first; i < last; ++i) largest = std::max(largest, std::fabs(A(i, j)));
  // A zero column norm is returned as 0. Dividing by the largest entry keeps the squares from
  // overflowing when entries are near the double range.
  if (largest == 0.0 || !std::isfinite(largest)) return largest;
  double sum = 0.0;
  for (int32_t i = first; i < last; ++i) {
    const double r = A(i, j) / largest;
    sum += r * r;
  }
  return largest * std::sqrt(sum);
}

// Half the digits of a double (2^-26): a remainder below this share of its whole column is
// rounding of a constant, or what an offset left of fewer than half of the column's digits.
constexpr double kHalfDigits = 1.4901161193847656e-08;

// False when d is zero, not a number, small against tolerance x spread (the column's norm
// without the first column's share), or small against the smaller of tolerance and
// kHalfDigits x the column's whole norm.
bool IsUsablePivot(double d, double spread, double whole, double tolerance) {
  const double magnitude = std::fabs(d);
  return magnitude > 0.0 && magnitude >= tolerance * spread && magnitude >= std::min(tolerance, kHalfDigits) * whole;
}

// The test of IsUsablePivot on diagonal element i of the upper triangular R, whose column i
// holds the first column's share in row 0.
bool IsUsableDiagonal(const Matrix& R, int32_t i, double tolerance) {
  const double whole = ColumnNorm(R, i, 0, i + 1);
  return IsUsablePivot(R(i, i), i > 0 ? ColumnNorm(R, i, 1, i + 1) : whole, whole, tolerance);
}
}  // namespace

bool HouseholderVector(Matrix& A, int32_t j, double& alpha, double& beta, double& scale, double tolerance) {
  const int32_t rows = A.Rows();
  scale = 0.0;
  for (int32_t i = j; i < rows; ++i) scale = std::max(scale, std::fabs(A(i, j)));
  if (!(scale > 0.0) || !std::isfinite(scale)) return false;
  // Reflection 0 left the first column's share of this one in row 0 and reflections 1 ..
  // j - 1 mix only the rows below it, so rows 1 .. hold the spread.
  const double columnNorm = ColumnNorm(A, j, 0, rows);
  const double spread = j > 0 ? ColumnNorm(A, j, 1, rows) : columnNorm;

  // Scaling by the largest entry happens in place, so column j stays divided by scale even when
  // the pivot test then fails.
  double s = 0.0;
  for (int32_t i = j; i < rows; ++i) {
    A(i, j) /= scale;
    s += A(i, j) * A(i, j);
  }
  alpha = std::sqrt(s);
  if (!IsUsablePivot(alpha * scale, spread, columnNorm, tolerance)) return false;
  // Giving alpha the sign of A(j, j) makes the addition below a sum, not a difference, which
  // avoids cancellation. The reflection then maps the column to -alpha e_j.
  if (A(j, j) < 0.0) alpha = -alpha;
  A(j, j) += alpha;
  // Since v'v = 2 alpha v_j, beta = 2/(v'v), and the reflection is I - beta v v'. Example: column
  // (3, 4) gives scale 4, scaled (0.75, 1), alpha 1.25, v_0 2, beta 0.4, and diagonal -5.
  beta = 1.0 / (A(j, j) * alpha);
  return true;
}

// Applies I - beta v v' to columns c onward of M, over rows j onward. v is column j of A from row
// j down. M may be A itself, provided c > j, so that v is not overwritten while it is in use.
void ApplyHouseholder(Matrix& M, const Matrix& A, int32_t j, int32_t c, double beta) {
  const int32_t rows = std::min(M.Rows(), A.Rows());
  for (int32_t a = c; a < M.Columns(); ++a) {
    double s = 0.0;
    for (int32_t i = j; i < rows; ++i) s += A(i, j) * M(i, a);
    s *= beta;
    for (int32_t i = j; i < rows; ++i) M(i, a) -= s * A(i, j);
  }
}

bool QRDecompose(Matrix& A, Matrix& diagonal, Matrix& betas, double tolerance) {
  const int32_t r = A.Rows();
  const int32_t c = A.Columns();
  if (r == 0 || c == 0) return false;
  // When r <= c, the last row needs no reflection, so only r - 1 are made, and its diagonal entry
  // is read directly with a beta of 0.
  const int32_t n = r <= c ? r - 1 : c;
  const int32_t entries = r <= c ? r : c;
  diagonal.Resize(entries, 1);
  betas.Resize(entries, 1);
  for (int32_t j = 0; j < n; ++j) {
    double alpha = 0.0, beta = 0.0, scale = 0.0;
    // A rejected pivot stops the whole decomposition, leaving A partly reduced.
    if (!HouseholderVector(A, j, alpha, beta, scale, tolerance)) return false;
    diagonal(j, 0) = -(alpha * scale);
    betas(j, 0) = beta;
    if (j < c) ApplyHouseholder(A, A, j, j + 1, beta);
  }
  if (r <= c) {
    diagonal(r - 1, 0) = A(r - 1, r - 1);
    betas(r - 1, 0) = 0.0;
  }
  return true;
}

// Reflections are applied in the order they were made, turning Y into Q'Y. The count is bounded by
// the same limits as QRDecompose.
void ApplyQTranspose(Matrix& Y, const Matrix& A, const Matrix& betas) {
  const int32_t reflections = std::min({A.Columns(), A.Rows() - 1, betas.Rows()});
  for (int32_t i = 0; i < reflections; ++i) ApplyHouseholder(Y, A, i, 0, betas(i, 0));
}

bool BackSubstitute(Matrix& B, const Matrix& R, double tolerance) {
  const int32_t n = R.Columns();
  if (B.Rows() < n || R.Rows() < n) return false;
  // All pivots are checked before any arithmetic, so B is untouched on failure. Only the top n
  // rows of B are solved.
  for (int32_t i = 0; i < n; ++i) {
    if (!IsUsableDiagonal(R, i, tolerance)) return false;
  }
  for (int32_t col = 0; col < B.Columns(); ++col) {
    for (int32_t i = n - 1; i >= 0; --i) {
      double x = B(i, col);
      for (int32_t k = i + 1; k < n; ++k) x -= R(i, k) * B(k, col);
      B(i, col) = x / R(i, i);
    }
  }
  return true;
}

bool InvertUpperTriangular(const Matrix& R, Matrix& inverse, double tolerance) {
  const int32_t n = R.Columns();
  inverse.Resize(n, n);
  bool usable = R.Rows() >= n;
  for (int32_t i = 0; usable && i < n; ++i) usable = IsUsableDiagonal(R, i, tolerance);
  if (!usable) {
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < n; ++j) inverse(i, j) = theMissingValue;
    }
    return false;
  }
  // Builds the inverse column by column. Each off-diagonal entry uses the finished entries below
  // it in the same column and 1/R(b, b), which is why the diagonal is set first.
  for (int32_t i = 0; i < n; ++i) inverse(i, i) = 1.0 / R(i, i);
  for (int32_t i = n - 1; i >= 0; --i) {
    for (int32_t b = i - 1; b >= 0; --b) {
      double s = 0.0;
      for (int32_t k = b + 1; k <= i; ++k) s += R(b, k) * inverse(k, i);
      inverse(b, i) = -s * inverse(b, b);
    }
    // Clears the lower triangle, since Resize keeps any earlier values there.
    for (int32_t b = i + 1; b < n; ++b) inverse(b, i) = 0.0;
  }
  return true;
}

// Overwrites X with its QR form and Y with Q'Y. R and coefficients are replaced.
bool SolveLeastSquares(Matrix& Y, Matrix& X, Matrix& R, Matrix& betas, Matrix& coefficients, double tolerance) {
  if (X.IsEmpty() || Y.Rows() != X.Rows()) return false;
  betas.Resize(X.Columns(), 1);
  Matrix diagonal;
  if (!QRDecompose(X, diagonal, betas, tolerance)) return false;
  ApplyQTranspose(Y, X, betas);

  // With no more rows than columns, only rows - 1 columns get a reflected pivot, so the solved
  // system is k x k.
  const int32_t k = std::min(X.Columns(), X.Rows() - 1);
  R.Resize(k, k);
  for (int32_t i = 0; i < k; ++i) {
    for (int32_t j = 0; j < k; ++j) R(i, j) = j > i ? X(i, j) : 0.0;
  }
  // R's diagonal is kept apart from X, whose diagonal holds the reflection vectors.
  R.SetDiagonal(diagonal);
  coefficients.Resize(k, Y.Columns());
  for (int32_t i = 0; i < k; ++i) {
    for (int32_t j = 0; j < Y.Columns(); ++j) coefficients(i, j) = Y(i, j);
  }
  return BackSubstitute(coefficients, R, tolerance);
}
