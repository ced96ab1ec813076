## -*- texinfo -*-
## @deftypefn {} {@var{S} =} FFT (@var{signal})
## Half spectrum of the real vector @var{signal}, computed by the kelifft module.
##
## @var{signal}, x below, is a real double vector of n >= 2 values, one row
## or one column.
## The result is a matrix of np = floor(n/2) + 1 rows and 2 columns: row k+1
## holds the real part and the imaginary part of
##
## @example
## X[k] = sum over j = 0 ... n-1 of x[j] * exp(+2*pi*i*j*k/n),   k = 0 ... floor(n/2)
## @end example
##
## The exponent is positive (the imaginary parts have the opposite sign of
## Octave's @code{fft}) and no factor 1/n is applied.  The imaginary part of
## the first row is exactly 0, and for even n so is that of the last row.
## The frequencies above n/2 are the complex conjugates of those returned.
##
## Example, and the result as a complex vector:
##
## @example
## @group
## x = [1 2 3 4];
## S = FFT (x)
##   @result{} S =
##        10    0
##        -2   -2
##        -2    0
## X = complex (S(:,1), S(:,2));   # X[k], exponent +, k = 0 ... n/2
## z = S(:,1) - 1i * S(:,2);       # Octave's convention: equals fft (x)(1:3).'
## @end group
## @end example
##
## Names are case-sensitive: @code{FFT} sits beside Octave's @code{fft}.
## Complex, single, integer, logical, char, sparse, cell and struct
## arguments are refused (error kelifft:status13), an empty one too
## (kelifft:status2), a matrix or a single value as well (kelifft:status6).
## @seealso{IFFT, fft}
## @end deftypefn

function varargout = FFT (varargin)
  try
    [varargout{1:max(nargout, 1)}] = __kelifft__ ("FFT", varargin{:});
  catch err
    ## The gateway's errors carry its own name in front; the caller called FFT.
    error (err.identifier, "%s", regexprep (err.message, "^__kelifft__: ", ""));
  end_try_catch
endfunction
