select 'sqlite'
