/*
 * Does the dense matrix arithmetic, the matrix exponential built from it, and an LU solver that
 * keeps both factors in one matrix. The solver has two steps: factor leaves the factors, the row
 * exchanges and the lists of non-zero positions in the object, and solve reads them without
 * changing them. One successful factor therefore serves many right-hand sides, while a failed one
 * leaves nothing solve can use.
 */
#include "Matrix.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zefsim::engine {

Matrix Matrix::identity(std::size_t n)
{
    Matrix m(n, n);
    for (std::size_t i = 0; i < n; ++i)
        m(i, i) = 1.0;
    return m;
}

Matrix Matrix::operator*(const Matrix& other) const
{
    if (columns_ != other.rows_)
        throw std::invalid_argument("matrix sizes do not match");
    Matrix out(rows_, other.columns_);
    for (std::size_t i = 0; i < rows_; ++i)
        for (std::size_t k = 0; k < columns_; ++k) {
            double a = (*this)(i, k);
            // The i, k, j order runs along rows of both matrices, as they are stored, so one zero
            // here saves a whole inner loop.
            if (a == 0.0)
                continue;
            for (std::size_t j = 0; j < other.columns_; ++j)
                out(i, j) += a * other(k, j);
        }
    return out;
}

std::vector<double> Matrix::operator*(const std::vector<double>& v) const
{
    std::vector<double> out(rows_, 0.0);
    for (std::size_t i = 0; i < rows_; ++i) {
        double s = 0;
        for (std::size_t j = 0; j < columns_; ++j)
            s += (*this)(i, j) * v[j];
        out[i] = s;
    }
    return out;
}

Matrix& Matrix::operator+=(const Matrix& other)
{
    // Runs over the flat storage, so both matrices must have the same shape.
    for (std::size_t i = 0; i < data_.size(); ++i)
        data_[i] += other.data_[i];
    return *this;
}

Matrix& Matrix::operator*=(double factor)
{
    for (double& d : data_)
        d *= factor;
    return *this;
}

double Matrix::maxAbsRowSum() const
{
    double best = 0;
    for (std::size_t i = 0; i < rows_; ++i) {
        double s = 0;
        for (std::size_t j = 0; j < columns_; ++j)
            s += std::fabs((*this)(i, j));
        best = std::max(best, s);
    }
    return best;
}

Matrix exponential(const Matrix& m)
{
    // Scale so the norm is at most 1/2, sum the series, square back.
    double norm = m.maxAbsRowSum();
    int squarings = 0;
    // A norm of 3 goes 1.5, 0.75, 0.375: three halvings, so the matrix is scaled by 1/8 and the
    // sum squared three times, since exp(M) = exp(M/8)^8.
    while (norm > 0.5) {
        norm /= 2;
        ++squarings;
    }
    Matrix a = m;
    a *= std::ldexp(1.0, -squarings);
    Matrix sum = Matrix::identity(m.rows());
    Matrix term = Matrix::identity(m.rows());
    for (int k = 1; k <= 30; ++k) {
        // Term holds a^k / k!, built from the one before.
        term = term * a;
        term *= 1.0 / k;
        sum += term;
        // With the norm at most 1/2 a term is at most 0.5^k / k!, which is below 1e-18 at k = 16,
        // so the limit of 30 is not what ends the sum.
        if (term.maxAbsRowSum() < 1e-18)
            break;
    }
    for (int i = 0; i < squarings; ++i)
        sum = sum * sum;
    return sum;
}

bool LuSolver::factor(const Matrix& a)
{
    lu_ = a;
    std::size_t n = a.rows();
    pivot_.resize(n);
    lowerStart_.resize(n + 1);
    upperStart_.resize(n + 1);
    lower_.clear();
    upper_.clear();
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::fabs(lu_(i, k)) > std::fabs(lu_(p, k)))
                p = i;
        pivot_[k] = p;
        // The largest candidate is zero, so the column has no pivot left. The factors are then
        // half done and must not be passed to solve.
        if (lu_(p, k) == 0.0)
            return false;
        // Whole rows are exchanged, multipliers of earlier columns included, which lets solve
        // apply all the exchanges to b before it starts on L.
        if (p != k)
            for (std::size_t j = 0; j < n; ++j)
                std::swap(lu_(k, j), lu_(p, j));
        // Row k of U is final: the columns where it is not zero are the
        // only ones the rows below it change.
        upperStart_[k] = upper_.size();
        for (std::size_t j = k + 1; j < n; ++j)
            if (lu_(k, j) != 0.0)
                upper_.push_back(j);
        // Taken after the row's last push_back, which could have moved the storage.
        const std::size_t* first = upper_.data() + upperStart_[k];
        const std::size_t* last = upper_.data() + upper_.size();
        double inverse = 1.0 / lu_(k, k);
        for (std::size_t i = k + 1; i < n; ++i) {
            // The multiplier is stored where the eliminated entry was; L's diagonal of ones is
            // implied.
            double f = lu_(i, k) *= inverse;
            if (f == 0.0)
                continue;
            for (const std::size_t* j = first; j != last; ++j)
                lu_(i, *j) -= f * lu_(k, *j);
        }
    }
    upperStart_[n] = upper_.size();
    // L's rows move with the later exchanges, so its pattern is read last.
    for (std::size_t k = 0; k < n; ++k) {
        lowerStart_[k] = lower_.size();
        for (std::size_t i = k + 1; i < n; ++i)
            if (lu_(i, k) != 0.0)
                lower_.push_back(i);
    }
    lowerStart_[n] = lower_.size();
    return true;
}

void LuSolver::solve(std::vector<double>& b) const
{
    std::size_t n = lu_.rows();
    // The row exchanges of the factorisation (P A = L U) first, then L and U.
    for (std::size_t k = 0; k < n; ++k)
        std::swap(b[k], b[pivot_[k]]);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t m = lowerStart_[k]; m < lowerStart_[k + 1]; ++m) {
            const std::size_t i = lower_[m];
            b[i] -= lu_(i, k) * b[k];
        }
    // The test comes before the decrement, so the unsigned k runs from n - 1 down to 0 and n = 0
    // skips the loop.
    for (std::size_t k = n; k-- > 0;) {
        double s = b[k];
        for (std::size_t m = upperStart_[k]; m < upperStart_[k + 1]; ++m) {
            const std::size_t j = upper_[m];
            s -= lu_(k, j) * b[j];
        }
        b[k] = s / lu_(k, k);
    }
}

} // namespace zefsim::engine
