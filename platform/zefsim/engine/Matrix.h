// Small dense matrices for the engine's physics (double precision, row major).
#pragma once

#include <cstddef>
#include <vector>

namespace zefsim::engine {

class Matrix
{
public:
    Matrix() = default;
    Matrix(std::size_t rows, std::size_t columns) : rows_(rows), columns_(columns), data_(rows * columns, 0.0) { }
    static Matrix identity(std::size_t n);
    // Makes it a rows x columns matrix of zeros, keeping its storage when
    // that is large enough.
    void setZero(std::size_t rows, std::size_t columns)
    {
        rows_ = rows;
        columns_ = columns;
        data_.assign(rows * columns, 0.0);
    }

    std::size_t rows() const { return rows_; }
    std::size_t columns() const { return columns_; }
    double& operator()(std::size_t r, std::size_t c) { return data_[r * columns_ + c]; }
    double operator()(std::size_t r, std::size_t c) const { return data_[r * columns_ + c]; }

    Matrix operator*(const Matrix& other) const;
    std::vector<double> operator*(const std::vector<double>& v) const;
    Matrix& operator+=(const Matrix& other);
    Matrix& operator*=(double factor);
    double maxAbsRowSum() const;

private:
    std::size_t rows_ = 0, columns_ = 0;
    std::vector<double> data_;
};

// exp(M) by scaling and squaring with a Taylor series (Moler and Van Loan,
// "Nineteen dubious ways to compute the exponential of a matrix", 2003,
// method 3); accurate to rounding for the well-scaled matrices of the
// conduction models.
Matrix exponential(const Matrix& m);

// LU factorisation with partial pivoting of a square matrix, for solving
// the same system with several right-hand sides.
class LuSolver
{
public:
    // Sizes the factors for n x n matrices, so that factoring one allocates nothing.
    void reserve(std::size_t n)
    {
        lu_.setZero(n, n);
        pivot_.resize(n);
        lowerStart_.resize(n + 1);
        upperStart_.resize(n + 1);
        lower_.reserve(n * n);
        upper_.reserve(n * n);
    }
    // Returns false when the matrix is singular.
    bool factor(const Matrix& a);
    // Solves in place.
    void solve(std::vector<double>& b) const;

private:
    Matrix lu_;
    std::vector<std::size_t> pivot_;
    // Where the factors are not zero: the rows i > k of column k of L
    // (lower_[lowerStart_[k] ..]) and the columns j > k of row k of U
    // (upper_[upperStart_[k] ..]). The engine's heat balances are mostly
    // zeros (a face meets only its own construction's other face), and a
    // zero adds nothing to a sum, so only these are worked through.
    std::vector<std::size_t> lowerStart_, upperStart_, lower_, upper_;
};

} // namespace zefsim::engine
