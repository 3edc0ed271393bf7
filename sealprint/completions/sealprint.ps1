# powershell completion for sealprint
# Load it with: sealprint completion powershell | Out-String | Invoke-Expression

Register-ArgumentCompleter -Native -CommandName sealprint -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    # The words before the cursor as PowerShell passes them to a program: a constant's value,
    # else the text as typed. Nothing is evaluated. Redirections are no elements. Plain loops:
    # the pipeline's cmdlets cost a tenth of a second on a long line.
    $constant = [System.Management.Automation.Language.StringConstantExpressionAst]
    $elements = $commandAst.CommandElements
    $under = $null
    $words = @(for ($index = 1; $index -lt $elements.Count; $index++) {
        $element = $elements[$index]
        if ($element.Extent.EndOffset -lt $cursorPosition) {
            if ($element -is $constant) { $element.Value } else { $element.Extent.Text }
        } elseif ($null -eq $under -and $element.Extent.StartOffset -le $cursorPosition) {
            $under = $element
        }
    })
    # A word that begins with a plain variable and a "/" ("$name/", "${name}/", "$env:name/"),
    # bare or in double quotes, with no other expansion in it: the word as PowerShell passes it,
    # the variable's value in the reference's place (the opening quote, which $wordToComplete
    # keeps, left out). Only a variable's text is read, never a subexpression or anything else
    # that could run; $null for any other word.
    $leadingVariable = {
        param($word)
        if ($word -isnot [System.Management.Automation.Language.ExpandableStringExpressionAst] -or
            $word.NestedExpressions.Count -ne 1) { return $null }
        $reference = $word.NestedExpressions[0]
        $quoted = [int]($word.StringConstantType -ne 'BareWord')
        if ($reference -isnot [System.Management.Automation.Language.VariableExpressionAst] -or
            $reference.Splatted -or
            $reference.Extent.StartOffset -ne $word.Extent.StartOffset + $quoted -or
            -not $word.Value.StartsWith($reference.Extent.Text + '/')) { return $null }
        $path = $reference.VariablePath
        $value = if ($path.IsDriveQualified -and $path.DriveName -eq 'env') {
            [System.Environment]::GetEnvironmentVariable($path.UnqualifiedPath)
        } elseif ($path.IsUnqualified) {
            $ExecutionContext.SessionState.PSVariable.GetValue($path.UserPath)
        }
        if ($value -isnot [string] -or $value.StartsWith('-')) { return $null }
        $value + $word.Value.Substring($reference.Extent.Text.Length)
    }
    # The whole word under the cursor, which the candidate replaces.
    $current = ''
    $bare = $true
    if ($under -is $constant) {
        $current = $under.Value
        $bare = $under.StringConstantType -eq 'BareWord'
    } elseif ($null -ne $under) {
        # PowerShell's own reading of it, as far as it can go without running anything.
        $current = $wordToComplete
        $bare = $false
        $expanded = & $leadingVariable $under
        if ($null -ne $expanded) { $current = $expanded }
    }
    # PowerShell expands only a bare leading "~" (alone or before "/") in what it passes, so
    # that one is asked for as the home folder: as typed, for "`~" is bare too. Any other leading
    # "~" is a name to it, which the program reads so only after "./"; that is taken off the
    # candidates again, which are quoted whole.
    $literalTilde = $false
    if ($bare -and $current -match '^~(/|$)' -and $under.Extent.Text.StartsWith('~')) {
        $current = $HOME + $current.Substring(1)
    } elseif ($current.StartsWith('~')) {
        $current = './' + $current
        $literalTilde = $true
    }

    # A candidate as PowerShell reads it back as that one text: bare where no character means
    # anything to it, else single-quoted with the single quotes doubled. A bare word beginning
    # with one "-" ends at a "." or ":", so such a word is quoted unless letters, digits and "-".
    $bare = [regex]'^(--[\p{L}\p{N}_./:=+-]*|-[\p{L}\p{N}_-]+|[\p{L}\p{N}_./:=+][\p{L}\p{N}_./:=+@-]*)$'
    $singleQuote = [regex]"['\u2018\u2019\u201A\u201B]"

    # On standard input, each NUL-terminated: words of any length, empty ones too, reach the
    # program. Started as a process and read whole, as UTF-8: PowerShell's own pipe into a
    # program and out of it takes four times as long over 100,000 lines.
    $request = -join @(foreach ($word in @($words) + $current) { $word + "`0" })
    $utf8 = [System.Text.UTF8Encoding]::new($false)
    $start = [System.Diagnostics.ProcessStartInfo]::new('sealprint')
    $start.ArgumentList.Add('@REQUEST@')
    $start.ArgumentList.Add('powershell')
    $start.UseShellExecute = $false
    # PowerShell's location, which is not the process's working folder.
    $start.WorkingDirectory = $ExecutionContext.SessionState.Path.CurrentFileSystemLocation.ProviderPath
    $start.RedirectStandardInput = $true
    $start.RedirectStandardOutput = $true
    $start.RedirectStandardError = $true
    $start.StandardInputEncoding = $utf8
    $start.StandardOutputEncoding = $utf8
    $lines = @()
    try {
        $process = [System.Diagnostics.Process]::Start($start)
        $process.StandardInput.Write($request)
        $process.StandardInput.Close()
        $errors = $process.StandardError.ReadToEndAsync()
        $lines = $process.StandardOutput.ReadToEnd().Split("`n")
        $process.WaitForExit()
        $null = $errors.Result
        if ($process.ExitCode -ne 0) { $lines = @() }
        $process.Dispose()
    } catch {
        $lines = @()
    }
    # The answer ends with ":0" and a line feed: the last two pieces are no candidates.
    # A plain loop that calls no script block: a folder may hold 100,000 matches.
    $results = @(for ($index = 0; $index -lt $lines.Count - 2; $index++) {
        $name = $lines[$index]
        $description = $null
        $tab = $name.IndexOf("`t")
        if ($tab -ge 0) {
            $description = $name.Substring($tab + 1)
            $name = $name.Substring(0, $tab)
        }
        # The program escapes backslash, tab, line feed and carriage return, and no other text.
        if ($name.Contains('\')) { $name = [regex]::Unescape($name) }
        if ($literalTilde -and $name.StartsWith('./')) { $name = $name.Substring(2) }
        if (-not $description) { $description = $name }
        $text = if ($bare.IsMatch($name)) { $name } else { "'" + $singleQuote.Replace($name, '$0$0') + "'" }
        [System.Management.Automation.CompletionResult]::new($text, $name, 'ParameterValue', $description)
    })
    if ($results.Count -eq 0) {
        # Without any candidate PowerShell would offer its own file names: keep the word instead.
        $keep = if ($wordToComplete) { $wordToComplete } else { ' ' }
        $results = @([System.Management.Automation.CompletionResult]::new($keep, $keep, 'ParameterValue', $keep))
    }
    $results
}
